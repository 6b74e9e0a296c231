/*
 * Tests the log that writes each port access as a line of text and passes the access on to the
 * port under it. A recording port takes the place of the hardware, and the lines go through a
 * TraceWriter to a file in a temporary folder. The tests compare that file, and what the inner
 * port received, with the accesses expected. The trace has to be closed before its file is read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "link/ports.h"
#include "platform/port/port_log.h"
#include "platform/port/trace_writer.h"
#include "support/temp_folder.h"
#include "support/recording_ports.h"

namespace dsa98 {
namespace {

// The order of the members matters: the trace needs the folder's path, and the log refers to the
// inner port and the trace.
struct LogRig {
  testing::TempFolder folder;
  testing::RecordingPorts inner;
  TraceWriter trace{(folder.path() / "ports.log").string(), "--port-log ports.log", 1'000'000};
  PortLog log{inner, trace};
  std::string Written() {
    EXPECT_EQ(trace.Close(), "");
    return folder.Read("ports.log");
  }
};

TEST(PortLog, OneUpperCaseLinePerAccessAndPassesThrough) {
  LogRig rig;
  rig.inner.statusBytes = {0x04, 0xFB};
  rig.log.WritePort(DataPort, 10);
  rig.log.WritePort(DataPort, 15);
  EXPECT_EQ(rig.log.ReadPort(StatusPort), 0x04);
  EXPECT_EQ(rig.log.ReadPort(StatusPort), 0xFB);
  rig.log.WritePort(0x1234, 0);
  // Ports and values are in hexadecimal with at least two digits, so 10 becomes 0A, while port
  // 1234 keeps its four.
  EXPECT_EQ(rig.Written(), "W 40 0A\nW 40 0F\nR 42 04\nR 42 FB\nW 1234 00\n");
  EXPECT_EQ(rig.inner.Writes(), (std::vector<uint8_t>{10, 15, 0}));
}

// A break after a few accesses of the transaction: the accesses made, and no others.
class BreakAfter : public testing::RecordingPorts {
 public:
  explicit BreakAfter(size_t accesses) : accesses_(accesses) {}
  void WritePort(uint16_t port, uint8_t value) override {
    RecordingPorts::WritePort(port, value);
    // The access that reaches the count is still made. Only writes are tested here, so the count
    // must fall on a write: 5 does, but 3 would be a status read and never raise the break.
    if (accesses.size() == accesses_) stop.Request();
  }
  StopFlag stop;

 private:
  size_t accesses_;
};

// The sample read's transaction is logged as the accesses it made, one line each.
TEST(PortLog, TheSampleBitsAreLoggedAccessByAccess) {
  LogRig rig;
  rig.inner.statusBytes = {0x04, 0x00, 0xFB, 0x04, 0x00, 0x00, 0x04, 0x04, 0x00, 0x1F};
  const StopFlag noBreak;
  SampleStatus status{};
  EXPECT_EQ(rig.log.ReadSampleBits(status, noBreak), kSampleBitAccesses);
  std::string expected;
  // One bit takes three accesses, the writes of 8 and 10 and then a status read, so ten bits make
  // 30.
  for (const char* read : {"04", "00", "FB", "04", "00", "00", "04", "04", "00", "1F"})
    expected += std::string("W 40 08\nW 40 0A\nR 42 ") + read + "\n";
  EXPECT_EQ(rig.Written(), expected);
  EXPECT_EQ(rig.inner.accesses.size(), 30u);
}

// ... also when the break stops it midway.
TEST(PortLog, TheSampleBitsStoppedByTheBreakAreLoggedAsFarAsTheyCame) {
  testing::TempFolder folder;
  BreakAfter inner(5);
  inner.statusBytes = {0x04, 0x00};
  TraceWriter trace((folder.path() / "ports.log").string(), "--port-log ports.log", 1'000'000);
  PortLog log(inner, trace);
  SampleStatus status{};
  // Five accesses are one whole bit and the two writes of the second, whose status read is never
  // made.
  EXPECT_EQ(log.ReadSampleBits(status, inner.stop), 5);
  EXPECT_EQ(trace.Close(), "");
  EXPECT_EQ(folder.Read("ports.log"), "W 40 08\nW 40 0A\nR 42 04\nW 40 08\nW 40 0A\n");
  EXPECT_EQ(inner.accesses.size(), 5u);
}

}  // namespace
}  // namespace dsa98
