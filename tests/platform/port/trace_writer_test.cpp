#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/port/trace_writer.h"
#include "runtime/stop_flag.h"
#include "runtime/host_error.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

// A trace to a stream goes where the stream stands: a log that the shell appends standard output
// to keeps what it held (neither emptied at the start nor cut back to the trace's length at the end).
TEST(TraceWriter, AStreamIsWrittenWhereItStandsAndNeverEmptied) {
  testing::TempFolder folder;
  folder.Write("run.log", "old\n");
  for (const char* target : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/2"}) {
    EXPECT_EQ(testing::InChild({.streams = folder.path() / "run.log", .privateDev = true},
                               [&] {
                                 TraceWriter trace(target, "--port-log", 1'000'000'000);
                                 trace.Append("W 40 0A\n");
                                 return trace.Close();
                               }),
              "")
        << target;
  }
  EXPECT_EQ(folder.Read("run.log"), "old\nW 40 0A\nW 40 0A\nW 40 0A\n");
}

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

// The file is written beside the program: while a block is free, records are taken at once even
// when the file takes nothing (a pipe that nobody reads yet), and they arrive whole and in order
// once it is read.
TEST(TraceWriter, TheProgramDoesNotWaitForASlowFileWhileABlockIsFree) {
  testing::TempFolder folder;
  const std::string fifo = (folder.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string read;
  std::atomic<bool> appended{false};
  {
    TraceWriter trace(fifo, "--port-log fifo", 1'000'000'000);
    // Should the records wait for the file after all, it is read after a while, so that the test
    // fails instead of hanging.
    std::thread rescue([&] {
      for (int waited = 0; waited < 300 && !appended; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      char buffer[65536];
      while (!appended) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) read.append(buffer, static_cast<size_t>(n));
      }
    });
    std::string expected;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; expected.size() < (TraceWriter::kBlocks - 2) * TraceWriter::kBufferSize + 1000; ++k) {
      const std::string record = "W 40 " + std::to_string(k % 100) + "\n";
      trace.Append(record);
      expected += record;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    appended = true;
    rescue.join();
    EXPECT_LT(took, std::chrono::seconds(2));
    std::thread drain([&] {
      fcntl(reader, F_SETFL, 0);
      char buffer[65536];
      for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<size_t>(n));
    });
    EXPECT_EQ(trace.Close(), "");
    drain.join();
    EXPECT_EQ(read, expected);
  }
  close(reader);
}

// The blocks reserved ahead of the writes are given back at the close: the file takes no more
// room than its size needs (where the file system reserves at all).
TEST(TraceWriter, TheReserveIsGivenBackAtTheClose) {
  testing::TempFolder folder;
  const std::string path = (folder.path() / "t").string();
  TraceWriter trace(path, "--port-log t", 1'000'000'000);
  const std::string record(1000, 'x');
  for (int k = 0; k < 3000; ++k) trace.Append(record);
  EXPECT_EQ(trace.Close(), "");
  struct stat file {};
  ASSERT_EQ(stat(path.c_str(), &file), 0);
  EXPECT_EQ(file.st_size, 3'000'000);
  EXPECT_LT(file.st_blocks * 512, file.st_size + 65536);
}

// A run killed where it stands (SIGKILL) leaves the file as it is at that moment: at most the
// block being written is reserved beyond what has been written.
TEST(TraceWriter, NothingIsReservedFarBeyondWhatIsWritten) {
  testing::TempFolder folder;
  const std::string path = (folder.path() / "t").string();
  TraceWriter trace(path, "--port-log t", 1'000'000'000);
  const std::string record(1000, 'x');
  const auto enough = static_cast<off_t>(2 * TraceWriter::kBufferSize);
  struct stat file {};
  for (int k = 0; k < 10'000 && (stat(path.c_str(), &file) != 0 || file.st_size < enough); ++k) {
    for (int n = 0; n < 100; ++n) trace.Append(record);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(file.st_size, enough);
  EXPECT_LE(file.st_blocks * 512, file.st_size + static_cast<off_t>(TraceWriter::kBufferSize) + 65536);
  EXPECT_EQ(trace.Close(), "");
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

// A FIFO whose reader has stopped reading: once the run is to stop, the writes that wait for it
// give up, so that neither the program nor its close waits for ever; the trace has failed then.
TEST(TraceWriter, AWaitForTheReaderEndsWithTheStopFlag) {
  testing::TempFolder folder;
  const std::string fifo = (folder.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  StopFlag stop;
  TraceWriter trace(fifo, "--port-log fifo", 1'000'000'000, &stop);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.Request();
  });
  // More than every block and the pipe hold: the program itself comes to wait for a free block.
  const std::string record(1000, 'x');
  for (size_t k = 0; k < (TraceWriter::kBlocks + 2) * TraceWriter::kBufferSize / record.size(); ++k)
    trace.Append(record);
  EXPECT_EQ(trace.Close(), "--port-log fifo: writing failed: the wait for its reader was broken off");
  EXPECT_EQ(trace.state(), TraceWriter::State::Failed);
  stopper.join();
  close(reader);
}

// A FIFO that no one reads would hold the open for ever; it is refused at once.
TEST(TraceWriter, AFifoThatNoOneReadsIsRefusedAtOnce) {
  testing::TempFolder folder;
  const std::string fifo = (folder.path() / "log").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  try {
    TraceWriter trace(fifo, "--port-log log", 1'000'000);
    FAIL() << "opened";
  } catch (const HostError& e) {
    EXPECT_EQ(e.kind(), HostErrorKind::Output);
    EXPECT_STREQ(e.what(), "--port-log log: cannot be written: a FIFO that no one reads");
  }
}

}  // namespace
}  // namespace dsa98
