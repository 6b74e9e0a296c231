// BASE.DAT: display offset, attenuators and the frequency-response correction table.
#pragma once

namespace dsa98 {

class Console;
class Files;
struct AnalyzerState;

inline constexpr char kCorrectionFileName[] = "BASE.DAT";

// The file named by calFileName into the settings and the correction table; a file with a zero
// in it (or a value beyond int16) is told on the console and ends the run.
void LoadCorrectionFile(Files& files, Console& console, AnalyzerState& a);

}  // namespace dsa98
