// Key P (pause) and key 7 (save the trace to TEST.PRN and end).
#pragma once

namespace dsa98 {

class Console;
class Files;
struct AnalyzerState;

// The file of the saved trace, in the work folder.
inline constexpr char kTraceFileName[] = "TEST.PRN";

void PauseSweep(Console& console, Files& files, const AnalyzerState& a);
[[noreturn]] void SaveTraceAndEnd(Console& console, Files& files, const AnalyzerState& a);
// The first steps of SaveTraceAndEnd: TEST.PRN written and closed, the trace listed on the screen.
void SaveTrace(Console& console, Files& files, const AnalyzerState& a);

}  // namespace dsa98
