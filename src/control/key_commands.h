// The commands of the keys typed during a sweep.
#pragma once

#include "model/cycle_entry.h"

namespace dsa98 {

struct Program;

CycleEntry DispatchKey(Program& p);

}  // namespace dsa98
