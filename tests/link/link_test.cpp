#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "runtime/program_end.h"
#include "model/program.h"
#include "link/link.h"
#include "link/ports.h"
#include "support/case_names.h"
#include "support/fakes.h"

namespace dsa98 {
namespace {

using testing::TestRig;

// The writes of one byte, bit by bit: 10, 8 for a 1 bit, 11, 9 for a 0 bit, then 11.
std::vector<uint8_t> ByteWrites(unsigned byte) {
  std::vector<uint8_t> w;
  for (unsigned mask = 128; mask > 0; mask >>= 1) {
    if (byte & mask) {
      w.insert(w.end(), {10, 8});
    } else {
      w.insert(w.end(), {11, 9});
    }
  }
  w.push_back(11);
  return w;
}

// Reads the bytes back from the writes of SendByte, as the unit would: the level of the data line
// at each falling clock edge, inverted.
std::vector<unsigned> DecodeBytes(const std::vector<uint8_t>& writes) {
  std::vector<unsigned> bytes;
  unsigned shift = 0;
  int bits = 0;
  uint8_t previous = 11;
  for (uint8_t w : writes) {
    if ((previous & LineClock) && !(w & LineClock)) {
      shift = (shift << 1) | ((w & LineData) ? 0u : 1u);
      if (++bits == 8) {
        bytes.push_back(shift & 255);
        shift = 0;
        bits = 0;
      }
    }
    previous = w;
  }
  return bytes;
}

TEST(SendByte, WritesOf159ArePairsMostSignificantFirst) {
  TestRig rig;
  SendByte(rig.Link(), 159);
  EXPECT_EQ(rig.ports.Writes(),
            (std::vector<uint8_t>{10, 8, 11, 9, 11, 9, 10, 8, 10, 8, 10, 8, 10, 8, 10, 8, 11}));
}

struct ByteCase {
  int16_t value;
  unsigned sentAs;
};

class SendByteValues : public ::testing::TestWithParam<ByteCase> {};

TEST_P(SendByteValues, SendsTheLowEightBits) {
  TestRig rig;
  SendByte(rig.Link(), GetParam().value);
  EXPECT_EQ(rig.ports.Writes(), ByteWrites(GetParam().sentAs));
  for (const auto& access : rig.ports.accesses) EXPECT_EQ(access.port, DataPort);
}

INSTANTIATE_TEST_SUITE_P(Values, SendByteValues,
                         ::testing::Values(ByteCase{0, 0}, ByteCase{255, 255}, ByteCase{500, 244},
                                           ByteCase{256, 0}, ByteCase{-1, 255}, ByteCase{3, 3},
                                           ByteCase{-32768, 0}, ByteCase{32767, 255}),
                         [](const auto& info) { return "Value" + testing::NumberName(info.param.value); });

TEST(SendByte, BandOneTenthByteIsSixZerosThenTwoOnes) {
  TestRig rig;
  rig.program.sweep.autoStep = 1;
  rig.program.sweep.band = 1;
  SendSetupFrame(rig.Link(), rig.program.sweep);
  std::vector<uint8_t> w = rig.ports.Writes();
  std::vector<uint8_t> tenth(w.end() - 18, w.end() - 1);
  EXPECT_EQ(tenth, (std::vector<uint8_t>{11, 9, 11, 9, 11, 9, 11, 9, 11, 9, 11, 9, 10, 8, 10, 8, 11}));
}

// Notes how many clock passes had run before every port access.
class TimedPorts : public Ports {
 public:
  explicit TimedPorts(testing::InstantClock& clock) : clock_(clock) {}
  void WritePort(uint16_t port, uint8_t value) override {
    inner.WritePort(port, value);
    passesAt.push_back(clock_.passes);
  }
  uint8_t ReadPort(uint16_t port) override {
    passesAt.push_back(clock_.passes);
    return inner.ReadPort(port);
  }
  testing::RecordingPorts inner;
  std::vector<int64_t> passesAt;

 private:
  testing::InstantClock& clock_;
};

struct FrameRig : TestRig {
  FrameRig() {
    SweepSettings& s = program.sweep;
    s.pllByteHigh = 1;
    s.pllByteMid = 33;
    s.pllByteLow = 16;
    s.stepMultiple = 2;
    s.stepCount = 2000;
    s.attCs = 20;
    s.attUv = 10;
    s.autoStep = 1;
    s.band = 0;
    s.delayCount = 100;
  }
  TimedPorts timed{clock};
  LinkContext TimedLink() { return LinkOver(timed); }
};

TEST(SendSetupFrame, PulseWaitTenBytesAndIdle) {
  FrameRig rig;
  SendSetupFrame(rig.TimedLink(), rig.program.sweep);
  std::vector<uint8_t> w = rig.timed.inner.Writes();
  ASSERT_EQ(w.size(), 173u);
  EXPECT_EQ(w[0], 15);
  EXPECT_EQ(w[1], 11);
  EXPECT_EQ(w[171], 11);
  EXPECT_EQ(w[172], 10);
  // 2 x delayCount passes, all between the pulse and the first byte.
  EXPECT_EQ(rig.clock.passes, 200);
  EXPECT_EQ(rig.timed.passesAt[1], 0);
  EXPECT_EQ(rig.timed.passesAt[2], 200);
  std::vector<uint8_t> bytes(w.begin() + 2, w.end() - 1);
  EXPECT_EQ(DecodeBytes(bytes), (std::vector<unsigned>{1, 33, 16, 159, 2, 208, 1, 20, 10, 2}));
  for (uint8_t v : w) EXPECT_TRUE(v == 8 || v == 9 || v == 10 || v == 11 || v == 15) << int(v);
}

TEST(SendSetupFrame, ZeroSpanSendsStepMultipleZeroAnd244) {
  FrameRig rig;
  rig.program.sweep.stepMultiple = 0;
  rig.program.sweep.stepCount = 500;
  SendSetupFrame(rig.Link(), rig.program.sweep);
  std::vector<uint8_t> w = rig.ports.Writes();
  std::vector<unsigned> bytes = DecodeBytes({w.begin() + 2, w.end() - 1});
  ASSERT_EQ(bytes.size(), 10u);
  EXPECT_EQ(bytes[4], 0u);
  EXPECT_EQ(bytes[5], 244u);
}

TEST(SendSetupFrame, BreakStopsTheFrameBeforeTheFirstWrite) {
  FrameRig rig;
  rig.keys.RequestBreak();
  EXPECT_THROW(SendSetupFrame(rig.Link(), rig.program.sweep), BreakSignal);
  EXPECT_TRUE(rig.ports.accesses.empty());
}

struct ReadCase {
  const char* name;
  std::vector<uint8_t> status;  // one byte per bit, most significant first
  int16_t expected;
};

class ReadSampleCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSampleCases, SumsTheBitsTimesFour) {
  TestRig rig;
  for (uint8_t b : GetParam().status) rig.ports.statusBytes.push_back(b);
  EXPECT_EQ(ReadSample(rig.Link()), GetParam().expected);
}

std::vector<uint8_t> Repeat(uint8_t b) { return std::vector<uint8_t>(10, b); }
std::vector<uint8_t> OnlyBit(int index, uint8_t set, uint8_t clear) {
  std::vector<uint8_t> s(10, clear);
  s[index] = set;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Bits, ReadSampleCases,
    ::testing::Values(ReadCase{"AllOnes", Repeat(0x04), 4092}, ReadCase{"AllZeros", Repeat(0x00), 0},
                      ReadCase{"OnlyFirst", OnlyBit(0, 0x04, 0x00), 2048},
                      ReadCase{"OnlyLast", OnlyBit(9, 0x04, 0x00), 4},
                      ReadCase{"OtherBitsSet", Repeat(0xFB), 0}, ReadCase{"EveryBit", Repeat(0xFF), 4092},
                      ReadCase{"Alternating", {4, 0, 4, 0, 4, 0, 4, 0, 4, 0}, 4 * 0x2AA}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSample, ReadsFollowEachRisingWriteInsideTheLoop) {
  FrameRig rig;
  rig.program.sweep.delayCount = 100;
  ReadSample(rig.TimedLink());
  std::vector<testing::RecordingPorts::Access> expected = {{true, DataPort, 10}, {true, DataPort, 8}};
  for (int bit = 0; bit < 10; ++bit) {
    expected.push_back({true, DataPort, 8});
    expected.push_back({true, DataPort, 10});
    expected.push_back({false, StatusPort, 0});
  }
  EXPECT_EQ(rig.timed.inner.accesses, expected);
  // delayCount \ 10 passes, between the read start and the first bit.
  EXPECT_EQ(rig.clock.passes, 10);
  EXPECT_EQ(rig.timed.passesAt[1], 0);
  EXPECT_EQ(rig.timed.passesAt[2], 10);
}

// Sets the break when the given number of accesses has been made.
class BreakingPorts : public testing::RecordingPorts {
 public:
  BreakingPorts(KeyBuffer& keys, size_t after) : keys_(keys), after_(after) {}
  void WritePort(uint16_t port, uint8_t value) override {
    RecordingPorts::WritePort(port, value);
    if (accesses.size() == after_) keys_.RequestBreak();
  }
  uint8_t ReadPort(uint16_t port) override {
    uint8_t value = RecordingPorts::ReadPort(port);
    if (accesses.size() == after_) keys_.RequestBreak();
    return value;
  }

 private:
  KeyBuffer& keys_;
  size_t after_;
};

// The break is looked at before every access of the read, also in the middle of its bits.
TEST(ReadSample, ABreakStopsTheReadBeforeTheNextAccess) {
  for (size_t after : {1u, 2u, 3u, 4u, 5u, 31u}) {
    TestRig rig;
    BreakingPorts ports(rig.keys, after);
    EXPECT_THROW(ReadSample(rig.LinkOver(ports)), BreakSignal) << after;
    EXPECT_EQ(ports.accesses.size(), after);
  }
}

TEST(ReadSample, DelayCountBelowTenWaitsNothing) {
  TestRig rig;
  rig.program.sweep.delayCount = 9;
  ReadSample(rig.Link());
  EXPECT_EQ(rig.clock.passes, 0);
}

TEST(Delay, NoPassForZeroOrNegative) {
  TestRig rig;
  Delay(rig.Link(), 0);
  Delay(rig.Link(), -5);
  Delay(rig.Link(), -32768);
  EXPECT_EQ(rig.clock.passes, 0);
  Delay(rig.Link(), 7);
  EXPECT_EQ(rig.clock.passes, 7);
}

TEST(Delay, BreakEndsTheDelay) {
  TestRig rig;
  rig.keys.RequestBreak();
  EXPECT_THROW(Delay(rig.Link(), 100), BreakSignal);
  EXPECT_EQ(rig.clock.passes, 0);
}

struct CalibrationCase {
  double loopSeconds;
  int16_t delayCount;
  double startSeconds = 43200.0;  // near noon a single resolves the time of day to 1/256 s
};

class CalibrateDelayCases : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(CalibrateDelayCases, CountIsHundredOverTheLoopTime) {
  TestRig rig;
  rig.clock.seconds = GetParam().startSeconds;
  rig.clock.secondsPerPass = GetParam().loopSeconds / 40000.0;
  EXPECT_EQ(CalibrateDelay(rig.Link()), GetParam().delayCount);
  EXPECT_EQ(rig.clock.passes, 40000);
}

INSTANTIATE_TEST_SUITE_P(Times, CalibrateDelayCases,
                         ::testing::Values(CalibrationCase{2.5, 40}, CalibrationCase{0.5, 200},
                                           CalibrationCase{8.0, 12},  // 12.5 to the even neighbour
                                           CalibrationCase{40.0, 2}, CalibrationCase{1.0, 100},
                                           CalibrationCase{0.01, 10000, 0.0},
                                           // 43200.01 is the single 43200.0117
                                           CalibrationCase{0.01, 8533},
                                           // faster than a count the frame delay can double
                                           CalibrationCase{0.005, kMaxDelayCount},
                                           // the clock saw no time pass
                                           CalibrationCase{0.0, kMaxDelayCount}),
                         [](const auto& info) {
                           const CalibrationCase& c = info.param;
                           std::string name = "Loop" + testing::NumberName(c.loopSeconds) + "s";
                           if (c.startSeconds != CalibrationCase{}.startSeconds)
                             name += "_From" + testing::NumberName(c.startSeconds) + "s";
                           return name;
                         });

// A time of day that restarts at 0 at midnight.
class MidnightClock : public testing::InstantClock {
 public:
  float SecondsSinceMidnight() override { return static_cast<float>(std::fmod(seconds, 86400.0)); }
};

TEST(CalibrateDelay, AcrossMidnightMeasuresTheTrueLoopTime) {
  testing::TestRig rig;
  MidnightClock clock;
  clock.seconds = 86399.0;
  clock.secondsPerPass = 2.5 / 40000.0;
  LinkContext link{rig.ports, clock, rig.keys.breakFlag(), 0};
  EXPECT_EQ(CalibrateDelay(link), 40);
}

TEST(CalibrateDelay, BreakDuringTheTimedLoopEndsIt) {
  TestRig rig;
  rig.frontEnd.onTurn = nullptr;
  rig.keys.RequestBreak();
  EXPECT_THROW(CalibrateDelay(rig.Link()), BreakSignal);
  EXPECT_EQ(rig.clock.passes, 0);
}

}  // namespace
}  // namespace dsa98
