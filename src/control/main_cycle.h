// The program's spine: start-up, then sweep and key poll for ever.
#pragma once

#include "console/text.h"

namespace dsa98 {

struct Program;

enum class CycleEntry { FullStart, ParameterEntry, PlanAndSweep, KeyPoll };

// Never returns: the run ends by an exception (EndProgram, FatalError, break).
[[noreturn]] void MainCycle(Program& p);
// The banner of the start-up screen: title, version and origin lines joined by CR.
void BuildBanner(Program& p);
// Fills keyText with the keys typed during the sweep, at most ten; drops the rest.
void PollKeys(Program& p);

}  // namespace dsa98
