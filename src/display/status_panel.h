// The text around the plot box: title, settings, frequency scale, key legend, mode tag.
#pragma once

namespace dsa98 {

class Console;
class NumberTextMemo;
struct SweepSettings;

// The title row of the analyzer: the title of the status panel, restored after a pause, and the
// first line of the start-up banner.
inline constexpr char kAnalyzerTitle[] = "Digital   Spectrum  Analyzer   for NEC PC-9800 Series";

// With the number texts from the memo, kept from one sweep to the next.
void ShowStatusPanel(Console& console, NumberTextMemo& numbers, const SweepSettings& s);

}  // namespace dsa98
