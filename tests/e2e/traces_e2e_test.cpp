// The port log and the VCD: stopped at --trace-limit, and a trace that cannot be written is never
// a run that ended well.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/live_run.h"
#include "e2e/run_binary.h"

namespace dsa98::e2e {
namespace {

using ::testing::HasSubstr;

TEST(Traces, TheLimitStopsTheTraceAtAWholeLineAndTheRunGoesOn) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  // A sweep of span 1600 MHz logs some 4 MB.
  RunResult r = run.Run({"800", "1600"}, {"--sweeps", "2", "--trace-limit", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "dsa98: --port-log " + (run.folder() / "ports.log").string() +
                       ": stopped at the trace limit of 1 MB; the rest of the run is not in it\n");
  EXPECT_LE(r.portLog.size(), 1'000'000u);
  // The lines of a sample read's ten bits are written together, 240 bytes.
  EXPECT_GT(r.portLog.size(), 1'000'000u - 240);
  EXPECT_TRUE(r.portLog.ends_with("\n"));
  EXPECT_THAT(r.textDump, HasSubstr("Zspan= 1600"));
}

TEST(Traces, ATraceThatCannotBeWrittenEndsAGoodRunWithStatus2) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  RunResult r = run.Run({"500", "100"}, {"--sweeps", "1", "--port-vcd", "/dev/full"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "dsa98: --port-vcd /dev/full: writing failed: No space left on device\n");
}

TEST(Traces, TheRunsOwnEndingKeepsItsStatus) {
  AnalyzerRun run;  // no BASE.DAT: the fatal error report, status 1
  RunResult r = run.Run({"x"}, {"--port-vcd", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("dsa98: --port-vcd /dev/full: writing failed"));
}

// A port log to a FIFO whose reader has stopped reading holds the sweeps up; SIGTERM still ends
// the run at once, with its captures written, and the trace is told as broken off.
TEST(Traces, AStalledFifoDoesNotHoldUpTheTermination) {
  WorkFolder work("500\n100\n");
  const std::string fifo = work.At("ports.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  LiveRun run(work.Args({"--port-log", fifo, "--text-dump", work.At("screen.txt")}), work.path());
  ASSERT_TRUE(run.WaitForSignalHandlers());
  // A sweep of span 100 MHz logs 250 kB: a second of sweeps fills every block of the trace.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 143) << run.err();
  ::close(reader);
  EXPECT_THAT(work.dir.Read("screen.txt"), HasSubstr("Zspan= 100"));
  EXPECT_THAT(run.err(), HasSubstr("--port-log " + fifo + ": writing failed: the wait for its reader was broken off"));
}

}  // namespace
}  // namespace dsa98::e2e
