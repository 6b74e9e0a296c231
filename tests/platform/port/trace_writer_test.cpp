#include <gtest/gtest.h>

#include <string>

#include "platform/port/trace_writer.h"
#include "runtime/host_error.h"
#include "support/fakes.h"

namespace dsa98 {
namespace {

TEST(TraceWriter, RecordsBeyondTheBufferArriveWholeAndInOrder) {
  testing::TempFolder folder;
  TraceWriter trace((folder.path() / "t").string(), "--port-log t", 1'000'000'000);
  std::string expected;
  for (int k = 0; expected.size() < 3 * TraceWriter::kBufferSize; ++k) {
    const std::string record = "R 42 " + std::to_string(k % 100) + "\n";
    trace.Append(record);
    expected += record;
  }
  const std::string large(TraceWriter::kBufferSize + 7, 'x');
  trace.Append(large);
  expected += large;
  trace.Append("end\n");
  expected += "end\n";
  EXPECT_EQ(trace.Close(), "");
  EXPECT_EQ(trace.state(), TraceWriter::State::Writing);
  EXPECT_EQ(folder.Read("t"), expected);
}

// The record that would pass the limit stops the trace: the file ends with the last whole record
// within it, and the stop is told once, without a failure.
TEST(TraceWriter, TheLimitStopsTheTraceAtAWholeRecord) {
  testing::TempFolder folder;
  TraceWriter trace((folder.path() / "t").string(), "--port-log t", 20);
  for (int k = 0; k < 10; ++k) trace.Append("W 40 0A\n");
  EXPECT_EQ(trace.state(), TraceWriter::State::StoppedAtLimit);
  EXPECT_EQ(trace.Close(), "--port-log t: stopped at the trace limit of 20 bytes; the rest of the run is not in it");
  EXPECT_EQ(folder.Read("t"), "W 40 0A\nW 40 0A\n");
}

TEST(TraceWriter, TheLimitIsToldInMegabytes) {
  testing::TempFolder folder;
  TraceWriter trace((folder.path() / "t").string(), "--port-vcd t", 1'000'000);
  const std::string record(1000, 'x');
  for (int k = 0; k < 1001; ++k) trace.Append(record);
  EXPECT_EQ(trace.Close(), "--port-vcd t: stopped at the trace limit of 1 MB; the rest of the run is not in it");
  EXPECT_EQ(folder.Read("t").size(), 1'000'000u);
}

// A write the system refuses is a failure, told once at the close, and never a whole trace.
TEST(TraceWriter, AFailedWriteIsToldAtTheClose) {
  TraceWriter trace("/dev/full", "--port-log /dev/full", 1'000'000'000);
  for (size_t k = 0; k < TraceWriter::kBufferSize; ++k) trace.Append("W 40 0A\n");
  EXPECT_EQ(trace.state(), TraceWriter::State::Failed);
  EXPECT_EQ(trace.Close(), "--port-log /dev/full: writing failed: No space left on device");
}

TEST(TraceWriter, AFailureAtTheLastFlushIsToldToo) {
  TraceWriter trace("/dev/full", "--port-log /dev/full", 1'000'000'000);
  trace.Append("W 40 0A\n");
  EXPECT_EQ(trace.state(), TraceWriter::State::Writing);
  EXPECT_EQ(trace.Close(), "--port-log /dev/full: writing failed: No space left on device");
  EXPECT_EQ(trace.state(), TraceWriter::State::Failed);
}

TEST(TraceWriter, AFileThatCannotBeOpenedIsAnOpenError) {
  testing::TempFolder folder;
  try {
    TraceWriter trace((folder.path() / "no" / "t").string(), "--port-log no/t", 1'000'000);
    FAIL() << "opened";
  } catch (const HostError& e) {
    EXPECT_EQ(e.kind(), HostErrorKind::Output);
    EXPECT_STREQ(e.what(), "--port-log no/t: cannot be written: No such file or directory");
  }
}

}  // namespace
}  // namespace dsa98
