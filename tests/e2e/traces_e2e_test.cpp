// The port log and the VCD: stopped at --trace-limit, and a trace that cannot be written is never
// a run that ended well.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace dsa98::e2e
