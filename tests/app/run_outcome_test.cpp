// The run's one exit status: the analyzer's own ending, unless it ended well and then a file would
// not close (1) or an output could not be written (2); a signal decides it unless the analyzer had
// ended well (TEST.PRN is saved then).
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
           OutcomeCase{"SIGTERM that ended the run", ExitStatusOfSignal(SIGTERM), false, false, SIGTERM, 143},
           OutcomeCase{"SIGHUP while a break ends", kExitBreak, false, false, SIGHUP, 129},
           OutcomeCase{"SIGUSR1 while a fatal end ends", kExitFatal, false, false, SIGUSR1, 138},
           OutcomeCase{"SIGTERM after the analyzer saved", kExitNormal, false, false, SIGTERM, kExitNormal},
           OutcomeCase{"SIGTERM after the save, a capture broken off", kExitNormal, false, true, SIGTERM, kExitUsage},
           OutcomeCase{"SIGTERM after the save, a close failed", kExitNormal, true, true, SIGTERM, kExitFatal},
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
  outcome.Ended(kExitBreak);
  outcome.Terminated(SIGTERM);
  outcome.Terminated(0);
  EXPECT_EQ(outcome.Status(), 143);
}

}  // namespace
}  // namespace dsa98
