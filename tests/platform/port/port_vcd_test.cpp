/*
 * Tests the recorder that turns port accesses into a VCD waveform of four one-bit wires. Accesses
 * pass through PortVcd to a recording port, their times come from a clock the tests set by hand,
 * and the text goes through a TraceWriter that must be closed before its file is read. The early
 * tests fix the header, the first dump and the time stamps. The last one repeats a sample read
 * access by access on a second recorder and requires the same file from both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <string>

#include "link/ports.h"
#include "platform/port/port_vcd.h"
#include "platform/port/trace_writer.h"
#include "support/temp_folder.h"
#include "support/console_fakes.h"
#include "support/recording_ports.h"

namespace dsa98 {
namespace {

// A clock whose time the test sets.
class SetClock : public testing::InstantClock {
 public:
  // Time moves only when a test assigns it, so accesses made between two assignments fall in the
  // same nanosecond.
  int64_t Nanoseconds() override { return now; }
  int64_t now = 0;
};

struct VcdRig {
  testing::TempFolder folder;
  testing::RecordingPorts inner;
  SetClock clock;
  TraceWriter trace{(folder.path() / "ports.vcd").string(), "--port-vcd ports.vcd", 1'000'000};
  PortVcd vcd{inner, clock, trace};
  std::string Written() {
    EXPECT_EQ(trace.Close(), "");
    return folder.Read("ports.vcd");
  }
};

TEST(PortVcd, HeaderDeclaresFourOneBitWiresInNanoseconds) {
  VcdRig rig;
  std::string header = rig.Written();
  EXPECT_NE(header.find("$timescale 1ns $end"), std::string::npos);
  for (const char* var : {"$var wire 1 d D $end", "$var wire 1 c C $end", "$var wire 1 f F $end",
                          "$var wire 1 s SAMPLE $end"})
    EXPECT_NE(header.find(var), std::string::npos) << var;
  // With no access made, the file ends with the header: the first dump waits for a write.
  EXPECT_TRUE(header.ends_with("$upscope $end\n$enddefinitions $end\n")) << header;
}

TEST(PortVcd, DumpStartsAtTheFirstWriteThenRecordsChanges) {
  VcdRig rig;
  rig.clock.now = 1000;
  // D is bit 0, C bit 1 and F bit 2, and bit 3 has no wire. So 10 (binary 1010) gives only C=1, 15
  // raises D and F, and 11 (binary 1011) drops F again.
  rig.vcd.WritePort(DataPort, 10);  // C=1
  rig.clock.now = 2000;
  rig.vcd.WritePort(DataPort, 15);  // F=1 D=1
  // Each new stamp must be later than the one before, so a second change at 2000 is put at 2001.
  rig.vcd.WritePort(DataPort, 11);  // same nanosecond: F=0 one ns later
  rig.clock.now = 2500;
  rig.vcd.WritePort(DataPort, 11);  // no change, no stamp
  rig.inner.statusBytes = {0x04};
  rig.clock.now = 3000;
  rig.vcd.ReadPort(StatusPort);
  const std::string written = rig.Written();
  const std::string headerEnd = "$enddefinitions $end\n";
  const size_t headerSize = written.find(headerEnd) + headerEnd.size();
  EXPECT_EQ(written.substr(headerSize),
            "#1000\n$dumpvars\n0d\n1c\n0f\n0s\n$end\n"
            "#2000\n1d\n1f\n"
            "#2001\n0f\n"
            "#3000\n1s\n");
  // Four writes and one read: the write that changed no wire is missing from the waveform but
  // still reaches the port.
  EXPECT_EQ(rig.inner.accesses.size(), 5u);
}

// Sets the break when the inner port has made the given number of accesses.
class BreakAfter : public testing::RecordingPorts {
 public:
  explicit BreakAfter(size_t accesses) : accesses_(accesses) {}
  void WritePort(PortAddress port, uint8_t value) override {
    RecordingPorts::WritePort(port, value);
    if (accesses.size() == accesses_) stop.Request();
  }
  uint8_t ReadPort(PortAddress port) override {
    const uint8_t value = RecordingPorts::ReadPort(port);
    // The request comes after the read is done, so the access that reaches the count is complete
    // and its value is returned.
    if (accesses.size() == accesses_) stop.Request();
    return value;
  }
  StopFlag stop;

 private:
  size_t accesses_;
};

// On a clock that stands still the transaction is recorded after it, as far as it got: the same
// steps as the accesses it made, each made on its own at the same time.
TEST(PortVcd, TheSampleBitsAreRecordedAsTheAccessesTheyMade) {
  const std::deque<uint8_t> status = {0x04, 0x00, 0xFB, 0x04, 0x04, 0x00, 0x00, 0x04, 0x00, 0xFF};
  // The two writes before the sample read count as well. So 2 raises the break before its first
  // access, 3 to 5 stop it at each step of the first bit, 31 stops it after 29 of 30 accesses, 32
  // falls on the last one, and 40 is never reached.
  for (size_t after : {2u, 3u, 4u, 5u, 7u, 31u, 32u, 40u}) {
    testing::TempFolder folder;
    SetClock clock;
    clock.now = 7000;
    BreakAfter inner(after);
    inner.statusBytes = status;
    TraceWriter trace((folder.path() / "at_once.vcd").string(), "--port-vcd at_once.vcd", 1'000'000);
    PortVcd atOnce(inner, clock, trace);
    atOnce.WritePort(DataPort, LinesIdle);
    atOnce.WritePort(DataPort, LinesClockLow);
    SampleStatus read{};
    const int done = atOnce.ReadSampleBits(read, inner.stop);
    EXPECT_EQ(done, std::min<int>(static_cast<int>(after) - 2, kSampleBitAccesses)) << after;
    EXPECT_EQ(trace.Close(), "");

    VcdRig oneByOne;
    oneByOne.clock.now = 7000;
    oneByOne.inner.statusBytes = status;
    oneByOne.vcd.WritePort(DataPort, LinesIdle);
    oneByOne.vcd.WritePort(DataPort, LinesClockLow);
    for (int k = 0; k < done; ++k) {
      // Accesses go in threes for each bit: write 8, write 10, read the status. A transaction cut
      // short repeats just as far as it got.
      if (k % 3 == 2) {
        oneByOne.vcd.ReadPort(StatusPort);
      } else {
        oneByOne.vcd.WritePort(DataPort, k % 3 == 0 ? 8 : 10);
      }
    }
    EXPECT_EQ(folder.Read("at_once.vcd"), oneByOne.Written()) << after;
  }
}

}  // namespace
}  // namespace dsa98
