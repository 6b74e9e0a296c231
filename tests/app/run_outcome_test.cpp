// The run's one exit status: a signal decides it; else the analyzer's own ending, unless it ended
// well and then a file would not close (1) or an output could not be written (2).
#include "app/run_outcome.h"

#include <gtest/gtest.h>

#include <csignal>

namespace dsa98 {
namespace {

struct OutcomeCase {
  const char* what;
  int ending;
  bool closeFailed, outputFailed;
  int signal;
  int status;
};

TEST(RunOutcomeTest, EachEndingAndWhatLowersIt) {
  for (const OutcomeCase& c : {
           OutcomeCase{"a normal end", kExitNormal, false, false, 0, kExitNormal},
           OutcomeCase{"a close that failed", kExitNormal, true, false, 0, kExitFatal},
           OutcomeCase{"an output that failed", kExitNormal, false, true, 0, kExitUsage},
           OutcomeCase{"the close decides before the output", kExitNormal, true, true, 0, kExitFatal},
           OutcomeCase{"a fatal end stays fatal", kExitFatal, false, true, 0, kExitFatal},
           OutcomeCase{"a rejected BASE.DAT stays 3", kExitCorrectionFile, true, true, 0, kExitCorrectionFile},
           OutcomeCase{"the break stays 130", kExitBreak, false, true, 0, kExitBreak},
           OutcomeCase{"SIGTERM decides", kExitNormal, true, true, SIGTERM, 143},
           OutcomeCase{"SIGHUP while a break ends", kExitBreak, false, false, SIGHUP, 129},
       }) {
    RunOutcome outcome;
    outcome.Ended(c.ending);
    if (c.closeFailed) outcome.CloseFailed();
    if (c.outputFailed) outcome.OutputFailed();
    outcome.Terminated(c.signal);
    EXPECT_EQ(outcome.Status(), c.status) << c.what;
  }
}

TEST(RunOutcomeTest, NoSignalLeavesAnEarlierOneAsItWas) {
  RunOutcome outcome;
  outcome.Terminated(SIGTERM);
  outcome.Terminated(0);
  EXPECT_EQ(outcome.Status(), 143);
}

}  // namespace
}  // namespace dsa98
