// Key P (pause) and key 7 (save the trace to TEST.PRN and end).
#pragma once

namespace dsa98 {

struct Program;

void PauseSweep(Program& p);
[[noreturn]] void SaveTraceAndEnd(Program& p);

}  // namespace dsa98
