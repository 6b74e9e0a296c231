// The program's spine: start-up, then sweep and key poll for ever.
#pragma once

namespace dsa98 {

struct Program;

enum class CycleEntry { FullStart, ParameterEntry, PlanAndSweep, KeyPoll };

// Never returns: the run ends by an exception (EndProgram, FatalError, break).
[[noreturn]] void MainCycle(Program& p);
void PollKeys(Program& p);

}  // namespace dsa98
