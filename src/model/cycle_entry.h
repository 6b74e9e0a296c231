// Where the main cycle goes on after a key poll.
#pragma once

namespace dsa98 {

enum class CycleEntry { FullStart, ParameterEntry, PlanAndSweep, KeyPoll };

}  // namespace dsa98
