// Key P (pause) and key 7 (save the trace to TEST.PRN and end).
#pragma once

namespace dsa98 {

inline constexpr char kTraceFileName[] = "TEST.PRN";

class Console;
class Files;
struct AnalyzerState;

void PauseSweep(Console& console, Files& files, const AnalyzerState& a);
[[noreturn]] void SaveTraceAndEnd(Console& console, Files& files, const AnalyzerState& a);
// The first steps of SaveTraceAndEnd: TEST.PRN written and closed, the trace listed on the screen.
void SaveTrace(Console& console, Files& files, const AnalyzerState& a);

}  // namespace dsa98
