/*
 * Checks the serial link to the RF unit: bytes clocked out, the ten-byte setup frame, the ten-bit
 * sample read, the delay and its calibration. The tests run on fakes: the ports record accesses,
 * and the clock counts passes and moves its own time, so waits are checked in passes, not in real
 * time. A rig keeps ports, clock and break keys together and hands them to the link functions as a
 * LinkContext. ByteWrites turns a byte into its expected writes, and DecodeBytes turns recorded
 * writes back into bytes. Derived ports and clocks add timestamps, a break at a chosen access, or
 * a disturbance halfway through the timed loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "runtime/program_end.h"
#include "model/sweep_settings.h"
#include "link/link.h"
#include "link/ports.h"
#include "support/case_names.h"
#include "support/console_fakes.h"
#include "support/recording_ports.h"
#include "support/link_rig.h"

namespace dsa98 {
namespace {

using testing::LinkRig;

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
  // The closing 11 leaves clock and data high, so one byte is 8 x 2 + 1 = 17 writes; the sizes and
  // offsets in the frame tests rest on this.
  w.push_back(11);
  return w;
}

// Reads the bytes back from the writes of SendByte, as the unit would: the level of the data line
// at each falling clock edge, inverted.
std::vector<unsigned> DecodeBytes(const std::vector<uint8_t>& writes) {
  std::vector<unsigned> bytes;
  unsigned shift = 0;
  int bits = 0;
  // Starts with the clock high, as a finished byte leaves it, so the first write with the clock
  // low already counts as a falling edge.
  uint8_t previous = 11;
  for (uint8_t w : writes) {
    // In 10, 8 the clock bit drops once and gives one bit; the step from 8 up to the next 10 or
    // 11, and the closing 11, give none, so bytes can follow each other without a separator.
    if ((previous & LineClock) && !(w & LineClock)) {
      shift = (shift << 1) | ((w & LineData) ? 0u : 1u);
      // Only full groups of eight are kept: a cut-off last byte would not appear in the result,
      // which is why callers compare the whole list or its size.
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

// 159 is 10011111 in binary. The list is written out by hand, so it also pins the pattern that
// ByteWrites builds for the other values.
TEST(SendByte, WritesOf159ArePairsMostSignificantFirst) {
  LinkRig rig;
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
  LinkRig rig;
  SendByte(rig.Link(), GetParam().value);
  EXPECT_EQ(rig.ports.Writes(), ByteWrites(GetParam().sentAs));
  // Sending is write-only on the data port; a poll of the status port in between would fail here.
  for (const auto& access : rig.ports.accesses) EXPECT_EQ(access.port, DataPort);
}

// The values go past a byte at both ends: 500 is 256 + 244 and goes out as 244, -1 as 255, and
// -32768, whose low eight bits are all zero, as 0.
INSTANTIATE_TEST_SUITE_P(Values, SendByteValues,
                         ::testing::Values(ByteCase{0, 0}, ByteCase{255, 255}, ByteCase{500, 244},
                                           ByteCase{256, 0}, ByteCase{-1, 255}, ByteCase{3, 3},
                                           ByteCase{-32768, 0}, ByteCase{32767, 255}),
                         [](const auto& info) { return "Value" + testing::NumberName(info.param.value); });

TEST(SendByte, BandOneTenthByteIsSixZerosThenTwoOnes) {
  LinkRig rig;
  SweepSettings s;
  s.autoStep = 1;
  s.band = 1;
  SendSetupFrame(rig.Link(), s);
  std::vector<uint8_t> w = rig.ports.Writes();
  // The frame ends with the 17 writes of its tenth byte and one idle write, so the byte starts 18
  // writes from the end and stops one short of it.
  std::vector<uint8_t> tenth(w.end() - 18, w.end() - 1);
  EXPECT_EQ(tenth, (std::vector<uint8_t>{11, 9, 11, 9, 11, 9, 11, 9, 11, 9, 11, 9, 10, 8, 10, 8, 11}));
}

// Notes how many clock passes had run before every port access.
class TimedPorts : public Ports {
 public:
  explicit TimedPorts(testing::InstantClock& clock) : clock_(clock) {}
  void WritePort(uint16_t port, uint8_t value) override {
    inner.WritePort(port, value);
    // One entry goes in for each access, read or write, so passesAt[i] belongs to
    // inner.accesses[i].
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

struct FrameRig : LinkRig {
  FrameRig() {
    SweepSettings& s = sweep;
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
  SweepSettings sweep;
  // Holds a reference to the clock of the LinkRig base, which is constructed before this member.
  TimedPorts timed{clock};
  // Hides the base's Link so that the delay count comes from the sweep settings. Accesses through
  // it land in ports, while those through TimedLink land in timed.inner; a test must look at the
  // matching one.
  LinkContext Link() { return LinkRig::Link(sweep.delayCount); }
  LinkContext TimedLink() { return LinkOver(timed, sweep.delayCount); }
};

TEST(SendSetupFrame, PulseWaitTenBytesAndIdle) {
  FrameRig rig;
  SendSetupFrame(rig.TimedLink(), rig.sweep);
  std::vector<uint8_t> w = rig.timed.inner.Writes();
  // 2 writes of the pulse, 10 bytes x 17 writes, and 1 idle write: 173.
  ASSERT_EQ(w.size(), 173u);
  EXPECT_EQ(w[0], 15);
  EXPECT_EQ(w[1], 11);
  EXPECT_EQ(w[171], 11);
  EXPECT_EQ(w[172], 10);
  // 2 x delayCount passes, all between the pulse and the first byte.
  EXPECT_EQ(rig.clock.passes, 200);
  EXPECT_EQ(rig.timed.passesAt[1], 0);
  // Write 2 is the first of the first byte: the full wait of 2 x 100 passes lies before it, and
  // the pulse itself, writes 0 and 1, has no wait inside.
  EXPECT_EQ(rig.timed.passesAt[2], 200);
  std::vector<uint8_t> bytes(w.begin() + 2, w.end() - 1);
  // The step count 2000 is 7 x 256 + 208, so only 208 goes out. The last byte is 2 for band 0,
  // against 3 for band 1.
  EXPECT_EQ(DecodeBytes(bytes), (std::vector<unsigned>{1, 33, 16, 159, 2, 208, 1, 20, 10, 2}));
  for (uint8_t v : w) EXPECT_TRUE(v == 8 || v == 9 || v == 10 || v == 11 || v == 15) << int(v);
}

TEST(SendSetupFrame, ZeroSpanSendsStepMultipleZeroAnd244) {
  FrameRig rig;
  rig.sweep.stepMultiple = 0;
  rig.sweep.stepCount = 500;
  SendSetupFrame(rig.Link(), rig.sweep);
  std::vector<uint8_t> w = rig.ports.Writes();
  std::vector<unsigned> bytes = DecodeBytes({w.begin() + 2, w.end() - 1});
  ASSERT_EQ(bytes.size(), 10u);
  EXPECT_EQ(bytes[4], 0u);
  EXPECT_EQ(bytes[5], 244u);
}

// The break is already pending when the frame starts, so not even the pulse goes out and the unit
// sees no partial frame.
TEST(SendSetupFrame, BreakStopsTheFrameBeforeTheFirstWrite) {
  FrameRig rig;
  rig.keys.RequestBreak();
  EXPECT_THROW(SendSetupFrame(rig.Link(), rig.sweep), BreakSignal);
  EXPECT_TRUE(rig.ports.accesses.empty());
}

struct ReadCase {
  const char* name;
  std::vector<uint8_t> status;  // one byte per bit, most significant first
  int16_t expected;
};

class ReadSampleCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSampleCases, SumsTheBitsTimesFour) {
  LinkRig rig;
  // The fake ports hand these out in order, one for each status read, so the first entry becomes
  // the most significant bit.
  for (uint8_t b : GetParam().status) rig.ports.statusBytes.push_back(b);
  EXPECT_EQ(ReadSample(rig.Link()), GetParam().expected);
}

std::vector<uint8_t> Repeat(uint8_t b) { return std::vector<uint8_t>(10, b); }
std::vector<uint8_t> OnlyBit(int index, uint8_t set, uint8_t clear) {
  std::vector<uint8_t> s(10, clear);
  s[index] = set;
  return s;
}

// Only bit 0x04 of a status byte counts, so 0xFB, which has all the others set, reads as 0. Ten
// ones give 1023 x 4 = 4092; the first bit alone gives 512 x 4 = 2048, the last alone 1 x 4 = 4.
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
  rig.sweep.delayCount = 100;
  ReadSample(rig.TimedLink());
  std::vector<testing::RecordingPorts::Access> expected = {{true, DataPort, 10}, {true, DataPort, 8}};
  // Each bit is a low write, a high write and then the read, so the whole sample makes 2 + 10 x 3
  // = 32 accesses.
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
    // The access is recorded first, so the break comes after access number after_ is complete, and
    // the code under test must notice it before the next one.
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
  // 1 to 5 cover the two start writes and each step of the first bit; 31 leaves only the very last
  // status read to be stopped.
  for (size_t after : {1u, 2u, 3u, 4u, 5u, 31u}) {
    LinkRig rig;
    BreakingPorts ports(rig.keys, after);
    EXPECT_THROW(ReadSample(rig.LinkOver(ports)), BreakSignal) << after;
    EXPECT_EQ(ports.accesses.size(), after);
  }
}

TEST(ReadSample, DelayCountBelowTenWaitsNothing) {
  LinkRig rig;
  ReadSample(rig.Link(9));
  EXPECT_EQ(rig.clock.passes, 0);
}

// -32768 is included because it has no positive counterpart in 16 bits; it too must simply give no
// pass.
TEST(Delay, NoPassForZeroOrNegative) {
  LinkRig rig;
  Delay(rig.Link(), 0);
  Delay(rig.Link(), -5);
  Delay(rig.Link(), -32768);
  EXPECT_EQ(rig.clock.passes, 0);
  Delay(rig.Link(), 7);
  EXPECT_EQ(rig.clock.passes, 7);
}

TEST(Delay, BreakEndsTheDelay) {
  LinkRig rig;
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
  LinkRig rig;
  rig.clock.seconds = GetParam().startSeconds;
  // The timed loop is 40000 passes, so this makes the whole loop last loopSeconds on the fake
  // clock.
  rig.clock.secondsPerPass = GetParam().loopSeconds / 40000.0;
  EXPECT_EQ(CalibrateDelay(rig.Link()), GetParam().delayCount);
  EXPECT_EQ(rig.clock.passes, 40000);
}

// The count is 100 / loop seconds, rounded half to even: 2.5 s gives 40, and 40 s gives 2.5 and so
// 2. Near noon 0.01 s is seen as 3/256 s, and 100 / 0.01171875 is 8533; started at 0 the same loop
// gives 10000. Very short or zero times end at kMaxDelayCount instead of overflowing or dividing
// by zero.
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
                           // The loop time 0.01 occurs twice, and test names in a suite must be
                           // unique, so a start other than the default is added to the name.
                           if (c.startSeconds != CalibrationCase{}.startSeconds)
                             name += "_From" + testing::NumberName(c.startSeconds) + "s";
                           return name;
                         });

// A time of day that restarts at 0 at midnight.
class MidnightClock : public testing::InstantClock {
 public:
  float SecondsSinceMidnight() override { return static_cast<float>(std::fmod(seconds, 86400.0)); }
};

// The loop starts at 86399 and ends at 1.5 after the restart. The plain difference is -86397.5;
// with a day of 86400 s added it is 2.5 s, which gives 40.
TEST(CalibrateDelay, AcrossMidnightMeasuresTheTrueLoopTime) {
  testing::LinkRig rig;
  MidnightClock clock;
  clock.seconds = 86399.0;
  clock.secondsPerPass = 2.5 / 40000.0;
  const LinkContext link = LinkOf(rig.console, rig.ports, clock, 0);
  EXPECT_EQ(CalibrateDelay(link), 40);
}

// A real clock whose time of day and steady time run together, until a stop of the program or a
// change of the time of day comes at a pass of the timed loop.
class DisturbedClock : public testing::InstantClock {
 public:
  bool IsReal() const override { return true; }
  uint32_t Resumes() const override { return resumes; }
  int64_t Nanoseconds() override { return std::llround(steadySeconds * 1e9); }
  void Pass() override {
    InstantClock::Pass();
    steadySeconds += secondsPerPass;
    // Strikes once in each measurement, at pass 20000 of its 40000, until the planned disturbances
    // are used up; later measurements then run undisturbed.
    if (passes % 40000 != 20000 || disturbances == 0) return;
    --disturbances;
    if (stop) {
      // A stop moves both times by the same 2 s, so comparing them would show nothing; only the
      // resume count tells of it.
      ++resumes;
      seconds += 2.0;
      steadySeconds += 2.0;
    } else {
      // Only the time of day jumps; the steady time stays as it was, and the two now disagree by
      // an hour.
      seconds += 3600.0;  // summer time
    }
  }

  bool stop = true;
  int disturbances = 0;  // how many measurements in turn are disturbed halfway
  uint32_t resumes = 0;
  double steadySeconds = 0;
};

struct Disturbance {
  const char* name;
  bool stop;
  int disturbances;
  int measurements;
  int16_t delayCount;
  const char* told;
};
// GoogleTest finds this overload by its name and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const Disturbance& d, std::ostream* out) { *out << d.name; }

class CalibrateDelayDisturbed : public ::testing::TestWithParam<Disturbance> {};

// On the real clock a stop of the program or a change of the time of day during the timed loop
// would give a wrong count (2 s of stop in a loop of 1 s: 33 for 100); the loop is measured again,
// and stderr says so. Simulated time has neither.
TEST_P(CalibrateDelayDisturbed, IsMeasuredAgain) {
  const Disturbance& d = GetParam();
  testing::LinkRig rig;
  DisturbedClock clock;
  clock.secondsPerPass = 25e-6;
  clock.stop = d.stop;
  clock.disturbances = d.disturbances;
  const LinkContext link = LinkOf(rig.console, rig.ports, clock, 0);
  ::testing::internal::CaptureStderr();
  const int16_t count = CalibrateDelay(link);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), d.told);
  EXPECT_EQ(count, d.delayCount);
  // Every measurement runs its full 40000 passes, also a disturbed one, so the pass count shows
  // how often the loop was timed.
  EXPECT_EQ(clock.passes, 40000 * d.measurements);
}

// An undisturbed loop takes 40000 x 25 us = 1 s and gives 100. With a stop each time, the fifth
// measurement is the last: its 1 + 2 = 3 s give 33, which is kept, and stderr warns about it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrateDelayDisturbed,
    ::testing::Values(
        Disturbance{"Undisturbed", true, 0, 1, 100, ""},
        Disturbance{"AStop", true, 1, 2, 100, "dsa98: the program was stopped during the delay calibration; measuring again\n"},
        Disturbance{"SummerTime", false, 1, 2, 100,
                    "dsa98: the time of day was changed during the delay calibration; measuring again\n"},
        Disturbance{"AStopEveryTime", true, 5, 5, 33,
                    "dsa98: the program was stopped during the delay calibration; measuring again\n"
                    "dsa98: the program was stopped during the delay calibration; measuring again\n"
                    "dsa98: the program was stopped during the delay calibration; measuring again\n"
                    "dsa98: the program was stopped during the delay calibration; measuring again\n"
                    "dsa98: the program was stopped during the delay calibration each of 5 times; the delay count "
                    "may be wrong (restart with key 9 to measure again)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrateDelay, ASimulatedClockIsMeasuredOnce) {
  testing::LinkRig rig;
  // A disturbed clock, but simulated.
  class Simulated : public DisturbedClock {
    bool IsReal() const override { return false; }
  } simulated;
  // The loop of 1 s is hit by the default disturbance, a stop of 2 s. As the clock says it is not
  // real, the 3 s are taken as measured: 100 / 3 gives 33, with no second run.
  simulated.secondsPerPass = 25e-6;
  simulated.disturbances = 1;
  EXPECT_EQ(CalibrateDelay(LinkOf(rig.console, rig.ports, simulated, 0)), 33);  // 3 s
  EXPECT_EQ(simulated.passes, 40000);
}

TEST(CalibrateDelay, BreakDuringTheTimedLoopEndsIt) {
  LinkRig rig;
  rig.frontEnd.onTurn = nullptr;
  rig.keys.RequestBreak();
  EXPECT_THROW(CalibrateDelay(rig.Link()), BreakSignal);
  // The pending break is noticed before the first pass, so the loop ends without moving the clock.
  EXPECT_EQ(rig.clock.passes, 0);
}

}  // namespace
}  // namespace dsa98
