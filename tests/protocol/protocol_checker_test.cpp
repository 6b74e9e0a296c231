#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/checked_lines.h"
#include "protocol/line_sequences.h"
#include "protocol/port_lines.h"
#include "protocol/protocol_checker.h"

namespace dsa98 {
namespace {

using testing::Access;
using testing::Frame;
using testing::Join;
using testing::kGoodFrame;

// The checked lines behind the ports' two calls, for testing::Play.
struct Checking {
  CheckedLines lines;
  void WritePort(PortAddress port, uint8_t value) { lines.Write(port, value); }
  uint8_t ReadPort(PortAddress port) {
    lines.Read(port);
    return 0;
  }
  const ProtocolChecker& checker() const { return lines.checker(); }
};

struct ViolationCase {
  const char* name;
  bool frameFirst;  // a proper frame before the accesses
  std::vector<Access> accesses;
  ProtocolChecker::Kind kind;
  const char* message;  // the start of the one message
};

class CheckerFlags : public ::testing::TestWithParam<ViolationCase> {};

TEST_P(CheckerFlags, ReportsWhatTheProgramNeverDoes) {
  Checking checked;
  std::vector<Access> accesses = GetParam().accesses;
  if (GetParam().frameFirst) accesses = Join(Join(Frame(kGoodFrame), {{true, DataPort, 10}}), accesses);
  testing::Play(checked, accesses);
  const ProtocolChecker& checker = checked.checker();
  EXPECT_EQ(checker.Count(GetParam().kind), 1) << checker.Summary();
  EXPECT_EQ(checker.Total(), 1) << checker.Summary();
  EXPECT_FALSE(checker.Summary().empty());
  ASSERT_EQ(checker.FirstMessages().size(), 1u);
  EXPECT_TRUE(checker.FirstMessages()[0].starts_with(GetParam().message)) << checker.FirstMessages()[0];
}

std::vector<Access> ReadStartThenPulse() {
  return {{true, DataPort, 10}, {true, DataPort, 8}, {true, DataPort, 8}, {true, DataPort, 10},
          {false, StatusPort, 0}, {true, DataPort, 15}, {true, DataPort, 11}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckerFlags,
    ::testing::Values(
        ViolationCase{"BadValue", true, {{true, DataPort, 0x0C}}, ProtocolChecker::BadValue, "value 0C written"},
        ViolationCase{"ReadBeforeFrame", false, {{true, DataPort, 10}, {true, DataPort, 8}},
                      ProtocolChecker::ReadBeforeFrame, "sample read 1 started before any setup frame"},
        ViolationCase{"DataChangeWhileClockLow", true, {{true, DataPort, 8}, {true, DataPort, 9}},
                      ProtocolChecker::BadChange, "line change 08 -> 09: the data line changed"},
        ViolationCase{"ShortFrame", false, Join(Frame({1, 2, 3}), Frame(kGoodFrame)), ProtocolChecker::BadFrame,
                      "frame of 24 bits cut short"},
        ViolationCase{"PulseDuringRead", true, ReadStartThenPulse(), ProtocolChecker::BadFrame,
                      "frame pulse during a sample read, after 1 of 10 bits"},
        ViolationCase{"LongFrame", false, Frame({1, 33, 16, 159, 2, 208, 1, 20, 10, 2, 0}), ProtocolChecker::BadFrame,
                      "frame longer than ten bytes"},
        ViolationCase{"WrongConstant", false, Frame({1, 33, 16, 158, 2, 208, 1, 20, 10, 2}), ProtocolChecker::BadFrame,
                      "frame 1 has the constant bytes 9E, 01 and band byte 02"},
        ViolationCase{"StatusReadWithoutEdge", true, {{false, StatusPort, 0}}, ProtocolChecker::StrayRead,
                      "status read without a rising clock edge"},
        ViolationCase{"OtherPort", true, {{true, 0x44, 10}}, ProtocolChecker::OtherPort, "write of 0A to port 44"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolChecker, TheProgramsSequencesPassAndAreCounted) {
  Checking checked;
  testing::Play(checked, Join(Join(testing::GoodFrame(), testing::SampleRead()), testing::SampleRead()));
  EXPECT_EQ(checked.checker().Total(), 0) << checked.checker().Summary();
  EXPECT_EQ(checked.checker().Summary(), "");
  EXPECT_EQ(checked.checker().framesSeen(), 1);
  EXPECT_EQ(checked.checker().readsSeen(), 2);
}

// Before the first write the lines are unknown: a first write of 15 is no frame pulse, so the
// frame's falling edges are no frame bits.
TEST(ProtocolChecker, TheFirstWriteIsNoChange) {
  Checking checked;
  std::vector<Access> frame = Frame(kGoodFrame);
  frame.erase(frame.begin());
  testing::Play(checked, frame);
  EXPECT_EQ(checked.checker().framesSeen(), 0);
  EXPECT_GT(checked.checker().Count(ProtocolChecker::BadChange), 0) << checked.checker().Summary();
}

// Outside a frame the clock falls with the data line high only after a change the program never
// makes (from 10 the program goes on to 8, 10 or 15): both are reported.
TEST(ProtocolChecker, ClockFallingWithTheDataLineHighOutsideAFrame) {
  Checking checked;
  testing::Play(checked, Join(Join(testing::GoodFrame(), testing::SampleRead()), {{true, DataPort, 11}, {true, DataPort, 9}}));
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::BadChange), 2);
  EXPECT_EQ(checked.checker().FirstMessages(),
            (std::vector<std::string>{"line change 0A -> 0B", "clock fell with the data line high outside a frame"}));
}

// Every change between two of the five values, after a frame so that the lines are known: the
// program's own, as its frames and reads make them, pass; every other is reported.
TEST(ProtocolChecker, PassesExactlyTheChangesOfTheProgramsSequences) {
  struct Change {
    uint8_t from, to;
    bool operator==(const Change&) const = default;
  };
  // bit pairs 10 8 and 11 9; 8 or 9 to the next pair or to the byte's closing 11; 11 to the next
  // byte's first bit or the closing 10; rest 10 to 10, to the pulse 15 and to the read start 8;
  // the read start 8 to the first bit's 8; the read's 8 10 pairs; the pulse 15 to 11.
  const std::vector<Change> program = {{8, 8},   {8, 10},  {8, 11},  {9, 10},  {9, 11},  {10, 8},
                                       {10, 10}, {10, 15}, {11, 9},  {11, 10}, {11, 11}, {15, 11}};
  for (uint8_t from : {8, 9, 10, 11, 15}) {
    for (uint8_t to : {8, 9, 10, 11, 15}) {
      Checking checked;
      testing::Play(checked, Join(Frame(kGoodFrame), {{true, DataPort, 10}, {true, DataPort, from}}));
      auto lineChanges = [&checked] {
        const std::vector<std::string>& messages = checked.checker().FirstMessages();
        return std::count_if(messages.begin(), messages.end(),
                             [](const std::string& m) { return m.starts_with("line change"); });
      };
      const auto before = lineChanges();
      checked.WritePort(DataPort, to);
      ASSERT_LT(checked.checker().FirstMessages().size(), 5u) << "messages beyond the kept ones";
      const bool reported = lineChanges() > before;
      const bool programs = std::find(program.begin(), program.end(), Change{from, to}) != program.end();
      EXPECT_EQ(reported, !programs) << int(from) << " -> " << int(to) << ": " << checked.checker().Summary();
    }
  }
}

TEST(ProtocolChecker, KeepsOnlyTheFirstFewMessagesButCountsAll) {
  Checking checked;
  for (int k = 0; k < 20; ++k) checked.WritePort(DataPort, 0x00);
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::BadValue), 20);
  EXPECT_EQ(checked.checker().FirstMessages().size(), 5u);
  EXPECT_NE(checked.checker().Summary().find("20 line values other than 8, 9, 10, 11 and 15"), std::string::npos);
}

// Values with bits above the four lines: each is reported, and the write after one is judged
// without reading past the checker's table of the program's changes.
TEST(ProtocolChecker, ValuesWithHighBitsAreReportedOneByOne) {
  Checking checked;
  testing::Play(checked, Join(Frame(kGoodFrame), {{true, DataPort, 0xFA}, {true, DataPort, 10}, {true, DataPort, 0x8A}, {true, DataPort, 10}}));
  EXPECT_EQ(checked.checker().Count(ProtocolChecker::BadValue), 2) << checked.checker().Summary();
}

TEST(CheckedLines, JudgesEachAccessAndTellsWhetherAReadTookABit) {
  CheckedLines lines;
  lines.Write(DataPort, 7);
  EXPECT_FALSE(lines.Read(StatusPort));
  EXPECT_EQ(lines.checker().Count(ProtocolChecker::BadValue), 1);
  EXPECT_EQ(lines.checker().Count(ProtocolChecker::StrayRead), 1);
  // A read start (before any frame) and a rising edge: the read takes the bit.
  for (uint8_t value : {10, 8, 8, 10}) lines.Write(DataPort, value);
  EXPECT_TRUE(lines.Read(StatusPort));
  EXPECT_FALSE(lines.Read(0x44));
  EXPECT_EQ(lines.checker().Count(ProtocolChecker::ReadBeforeFrame), 1);
  EXPECT_EQ(lines.checker().Count(ProtocolChecker::OtherPort), 1);
  EXPECT_EQ(lines.checker().Total(), 4) << lines.checker().Summary();
}

}  // namespace
}  // namespace dsa98
