// The commands of the keys typed during a sweep.
#pragma once

#include "model/cycle_entry.h"

namespace dsa98 {

struct Program;

// The command of keyText, which it cuts down to its first key.
CycleEntry DispatchKey(Program& p);

}  // namespace dsa98
