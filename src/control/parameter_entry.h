// Asking the operator for centre and span.
#pragma once

namespace dsa98 {

class Console;
struct SweepSettings;

// The delay count shown, then centre and span asked and the band chosen from the centre.
void EnterParameters(Console& console, SweepSettings& s);

}  // namespace dsa98
