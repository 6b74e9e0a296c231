#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/port_lines.h"
#include "protocol/line_decoder.h"
#include "protocol/line_sequences.h"

namespace dsa98 {
namespace {

using testing::Access;
using testing::Frame;
using testing::Join;
using testing::kGoodFrame;

// The decoder's events as words, and the status reads that took a presented bit as "took".
struct EventLog : LineEvents {
  std::vector<std::string> events;
  void FrameCut(int bits) { events.push_back("cut frame " + std::to_string(bits)); }
  void ReadCut(int bits) { events.push_back("cut read " + std::to_string(bits)); }
  void FrameEnded(const FrameBytes& bytes) {
    std::string text = "frame";
    for (uint8_t b : bytes) text += " " + std::to_string(b);
    events.push_back(text);
  }
  void ReadStarted() { events.push_back("read start"); }
  void BitPresented(int bit) { events.push_back("bit " + std::to_string(bit)); }
  void LongFrame() { events.push_back("long frame"); }
  void StrayFall() { events.push_back("stray fall"); }
};

struct Decoding {
  LineDecoder lines;
  EventLog log;
  void WritePort(uint16_t port, uint8_t value) {
    if (port == DataPort) lines.Write(value, log);
  }
  uint8_t ReadPort(uint16_t port) {
    if (port == StatusPort && lines.Read()) log.events.push_back("took");
    return 0;
  }
  std::vector<std::string> Play(const std::vector<Access>& accesses) {
    log.events.clear();
    testing::Play(*this, accesses);
    return log.events;
  }
};

std::vector<std::string> ReadEvents() {
  std::vector<std::string> events = {"read start"};
  for (int bit = 9; bit >= 0; --bit) events.insert(events.end(), {"bit " + std::to_string(bit), "took"});
  return events;
}

TEST(LineDecoder, TheProgramsFrameIsTenBytesAndItsReadTenBits) {
  Decoding d;
  EXPECT_EQ(d.Play(testing::GoodFrame()), (std::vector<std::string>{"frame 1 33 16 159 2 208 1 20 10 2"}));
  // The falling edges between the bits are no read starts.
  EXPECT_EQ(d.Play(testing::SampleRead()), ReadEvents());
  EXPECT_EQ(d.Play(testing::SampleRead()), ReadEvents());
  EXPECT_EQ(d.lines.framesSeen(), 1);
  EXPECT_EQ(d.lines.readsSeen(), 2);
  EXPECT_EQ(d.lines.previous(), LinesIdle);
}

// The lines before the first write are unknown: a first write of 15 is no frame pulse, a first 8
// no read start.
TEST(LineDecoder, TheFirstWriteMakesNoEdge) {
  Decoding d;
  EXPECT_EQ(d.Play({{true, DataPort, 15}}), std::vector<std::string>{});
  EXPECT_FALSE(d.lines.inFrame());
  Decoding e;
  EXPECT_EQ(e.Play({{true, DataPort, 8}}), std::vector<std::string>{});
  EXPECT_FALSE(e.lines.shifting());
  EXPECT_EQ(e.lines.previous(), 8);
}

TEST(LineDecoder, APulseCutsAFrameOrARead) {
  Decoding d;
  EXPECT_EQ(d.Play(Join(Frame({1, 2, 3}), Frame(kGoodFrame))),
            (std::vector<std::string>{"cut frame 24", "frame 1 33 16 159 2 208 1 20 10 2"}));
  std::vector<Access> threeBits = testing::SampleRead();
  threeBits.resize(2 + 3 * 3);
  d.Play(Join({{true, DataPort, 10}, {true, DataPort, 10}}, threeBits));
  EXPECT_EQ(d.Play({{true, DataPort, 15}}), std::vector<std::string>{"cut read 3"});
  EXPECT_TRUE(d.lines.inFrame());
}

// A frame of eleven bytes: the first 0 bit after the tenth byte is a long frame; the bits after
// it are no reads until the lines rest (10 over 10).
TEST(LineDecoder, BitsAfterALongFrameAreNoReadsUntilTheLinesRest) {
  Decoding d;
  EXPECT_EQ(d.Play(Frame({1, 33, 16, 159, 2, 208, 1, 20, 10, 2, 0x7F})),
            (std::vector<std::string>{"frame 1 33 16 159 2 208 1 20 10 2", "long frame"}));
  EXPECT_EQ(d.lines.readsSeen(), 0);
  EXPECT_EQ(d.Play(Join({{true, DataPort, 10}, {true, DataPort, 10}}, testing::SampleRead())), ReadEvents());
}

TEST(LineDecoder, TheClockFallingWithTheDataLineHighOutsideAFrameIsAStrayFall) {
  Decoding d;
  d.Play(Join(testing::GoodFrame(), testing::SampleRead()));
  EXPECT_EQ(d.Play({{true, DataPort, 11}, {true, DataPort, 9}}), std::vector<std::string>{"stray fall"});
}

TEST(LineDecoder, AStatusReadTakesOnlyABitPresentedBeforeIt) {
  Decoding d;
  d.Play(testing::GoodFrame());
  EXPECT_FALSE(d.lines.Read());
  d.Play({{true, DataPort, 10}, {true, DataPort, 8}, {true, DataPort, 8}, {true, DataPort, 10}});
  EXPECT_TRUE(d.lines.Read());
  EXPECT_FALSE(d.lines.Read());
}

// The ten bit pairs at once leave the decoder as the thirty accesses do, with the same events;
// anywhere but right after a read start they are refused and change nothing.
TEST(LineDecoder, AllBitsAtOnceAreTheThirtyAccesses) {
  Decoding oneByOne, atOnce;
  const std::vector<Access> start = Join(testing::GoodFrame(), {{true, DataPort, 10}, {true, DataPort, 8}});
  oneByOne.Play(start);
  atOnce.Play(start);
  const std::vector<Access> read = testing::SampleRead();
  std::vector<std::string> events = oneByOne.Play({read.begin() + 2, read.end()});
  events.erase(std::remove(events.begin(), events.end(), "took"), events.end());
  atOnce.log.events.clear();
  ASSERT_TRUE(atOnce.lines.ReadAllBits(atOnce.log));
  EXPECT_EQ(atOnce.log.events, events);
  // The same state: the next read decodes the same, and a stray read is stray in both.
  EXPECT_EQ(atOnce.lines.previous(), oneByOne.lines.previous());
  EXPECT_FALSE(atOnce.lines.Read());
  EXPECT_EQ(atOnce.Play(read), oneByOne.Play(read));
  EXPECT_EQ(atOnce.lines.readsSeen(), 2);

  EXPECT_FALSE(atOnce.lines.ReadAllBits(atOnce.log));  // no read start before it
  atOnce.Play({{true, DataPort, 10}, {true, DataPort, 8}, {true, DataPort, 8}, {true, DataPort, 10}});
  EXPECT_FALSE(atOnce.lines.ReadAllBits(atOnce.log));  // one bit presented already
  EXPECT_TRUE(atOnce.lines.shifting());
}

}  // namespace
}  // namespace dsa98
