// The commands of the keys typed during a sweep.
#pragma once

#include "control/main_cycle.h"

namespace dsa98 {

struct Program;

CycleEntry DispatchKey(Program& p);

}  // namespace dsa98
