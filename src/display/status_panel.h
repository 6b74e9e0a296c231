// The text around the plot box: title, settings, frequency scale, key legend, mode tag.
#pragma once

namespace dsa98 {

struct Program;

// The title row of the analyzer: the title of the status panel, restored after a pause, and the
// first line of the start-up banner.
inline constexpr char kAnalyzerTitle[] = "Digital   Spectrum  Analyzer   for NEC PC-9800 Series";

void ShowStatusPanel(Program& p);

}  // namespace dsa98
