// Key P (pause) and key 7 (save the trace to TEST.PRN and end).
#pragma once

namespace dsa98 {

struct Program;

void PauseSweep(Program& p);
[[noreturn]] void SaveTraceAndEnd(Program& p);
// The first steps of SaveTraceAndEnd: TEST.PRN written and closed, the trace listed on the screen.
void SaveTrace(Program& p);

}  // namespace dsa98
