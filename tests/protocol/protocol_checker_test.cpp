#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ports.h"
#include "protocol/protocol_checker.h"
#include "protocol/line_sequences.h"
#include "support/fakes.h"

namespace dsa98 {
namespace {

using testing::Access;
using testing::Frame;
using testing::Join;
using testing::kGoodFrame;

struct ViolationCase {
  const char* name;
  bool frameFirst;  // a proper frame before the accesses
  std::vector<Access> accesses;
  ProtocolChecker::Kind kind;
  const char* message;  // the start of the one message
};

class CheckerFlags : public ::testing::TestWithParam<ViolationCase> {};

TEST_P(CheckerFlags, ReportsWhatTheProgramNeverDoes) {
  testing::RecordingPorts inner;
  CheckedPorts checked(inner);
  std::vector<Access> accesses = GetParam().accesses;
  if (GetParam().frameFirst) accesses = Join(Join(Frame(kGoodFrame), {{true, kDataPort, 10}}), accesses);
  testing::Play(checked, accesses);
  const ProtocolChecker& checker = checked.checker();
  EXPECT_EQ(checker.Count(GetParam().kind), 1) << checker.Summary();
  EXPECT_EQ(checker.Total(), 1) << checker.Summary();
  EXPECT_FALSE(checker.Summary().empty());
  ASSERT_EQ(checker.FirstMessages().size(), 1u);
  EXPECT_TRUE(checker.FirstMessages()[0].starts_with(GetParam().message)) << checker.FirstMessages()[0];
}

std::vector<Access> ReadStartThenPulse() {
  return {{true, kDataPort, 10}, {true, kDataPort, 8}, {true, kDataPort, 8}, {true, kDataPort, 10},
          {false, kStatusPort, 0}, {true, kDataPort, 15}, {true, kDataPort, 11}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckerFlags,
    ::testing::Values(
        ViolationCase{"BadValue", true, {{true, kDataPort, 0x0C}}, ProtocolChecker::BadValue, "value 0C written"},
        ViolationCase{"ReadBeforeFrame", false, {{true, kDataPort, 10}, {true, kDataPort, 8}},
                      ProtocolChecker::ReadBeforeFrame, "sample read 1 started before any setup frame"},
        ViolationCase{"DataChangeWhileClockLow", true, {{true, kDataPort, 8}, {true, kDataPort, 9}},
                      ProtocolChecker::BadChange, "line change 08 -> 09: the data line changed"},
        ViolationCase{"ShortFrame", false, Join(Frame({1, 2, 3}), Frame(kGoodFrame)), ProtocolChecker::BadFrame,
                      "frame of 24 bits cut short"},
        ViolationCase{"PulseDuringRead", true, ReadStartThenPulse(), ProtocolChecker::BadFrame,
                      "frame pulse during a sample read, after 1 of 10 bits"},
        ViolationCase{"LongFrame", false, Frame({1, 33, 16, 159, 2, 208, 1, 20, 10, 2, 0}), ProtocolChecker::BadFrame,
                      "frame longer than ten bytes"},
        ViolationCase{"WrongConstant", false, Frame({1, 33, 16, 158, 2, 208, 1, 20, 10, 2}), ProtocolChecker::BadFrame,
                      "frame 1 has the constant bytes 9E, 01 and band byte 02"},
        ViolationCase{"StatusReadWithoutEdge", true, {{false, kStatusPort, 0}}, ProtocolChecker::StrayRead,
                      "status read without a rising clock edge"},
        ViolationCase{"OtherPort", true, {{true, 0x44, 10}}, ProtocolChecker::OtherPort, "write of 0A to port 44"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolChecker, TheProgramsSequencesPassAndAreCounted) {
  testing::RecordingPorts inner;
  CheckedPorts checked(inner);
  testing::Play(checked, Join(Join(testing::GoodFrame(), testing::SampleRead()), testing::SampleRead()));
  EXPECT_EQ(checked.checker().Total(), 0) << checked.checker().Summary();
  EXPECT_EQ(checked.checker().Summary(), "");
  EXPECT_EQ(checked.checker().framesSeen(), 1);
  EXPECT_EQ(checked.checker().readsSeen(), 2);
}

// Before the first write the lines are unknown: a first write of 15 is no frame pulse, so the
// frame's falling edges are no frame bits.
TEST(ProtocolChecker, TheFirstWriteIsNoChange) {
  testing::RecordingPorts inner;
  CheckedPorts checked(inner);
  std::vector<Access> frame = Frame(kGoodFrame);
  frame.erase(frame.begin());
  testing::Play(checked, frame);
  EXPECT_EQ(checked.checker().framesSeen(), 0);
  EXPECT_GT(checked.checker().Count(ProtocolChecker::BadChange), 0) << checked.checker().Summary();
}

// Outside a frame the clock falls with the data line high only after a change the program never
// makes (from 10 the program goes on to 8, 10 or 15): both are reported.
TEST(ProtocolChecker, ClockFallingWithTheDataLineHighOutsideAFrame) {
  testing::RecordingPorts inner;
  CheckedPorts checked(inner);
  testing::Play(checked, Join(Join(testing::GoodFrame(), testing::SampleRead()), {{true, kDataPort, 11}, {true, kDataPort, 9}}));
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::BadChange), 2);
  EXPECT_EQ(checked.checker().FirstMessages(),
            (std::vector<std::string>{"line change 0A -> 0B", "clock fell with the data line high outside a frame"}));
}

TEST(ProtocolChecker, KeepsOnlyTheFirstFewMessagesButCountsAll) {
  testing::RecordingPorts inner;
  CheckedPorts checked(inner);
  for (int k = 0; k < 20; ++k) checked.WritePort(kDataPort, 0x00);
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::BadValue), 20);
  EXPECT_EQ(checked.checker().FirstMessages().size(), 5u);
  EXPECT_NE(checked.checker().Summary().find("20 line values other than 8, 9, 10, 11 and 15"), std::string::npos);
}

// Values with bits above the four lines: each is reported, and the write after one is judged
// without reading past the checker's table of the program's changes.
TEST(ProtocolChecker, ValuesWithHighBitsAreReportedOneByOne) {
  testing::RecordingPorts inner;
  CheckedPorts checked(inner);
  testing::Play(checked, Join(Frame(kGoodFrame), {{true, kDataPort, 0xFA}, {true, kDataPort, 10}, {true, kDataPort, 0x8A}, {true, kDataPort, 10}}));
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::BadValue), 2) << checked.checker().Summary();
}

TEST(CheckedPorts, PassesAccessesThroughAndChecksThem) {
  testing::RecordingPorts inner;
  inner.statusBytes = {4};
  CheckedPorts checked(inner);
  checked.WritePort(kDataPort, 7);
  EXPECT_EQ(checked.ReadPort(kStatusPort), 4);
  EXPECT_EQ(inner.accesses.size(), 2u);
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::BadValue), 1);
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::StrayRead), 1);
}

}  // namespace
}  // namespace dsa98
