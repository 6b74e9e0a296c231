// The readout of the host layer, four lines of at most 80 columns (ASCII), shown below the
// analyzer's screen in the window and in the terminal:
//   Peak     433.000 MHz   -30.1 dB                 Scale: top line 0 dB, 10 dB/div
//   Marker   250.000 MHz   -45.2 dB                 Delta -183.000 MHz  -15.1 dB
//   Traces: max hold  min hold  average 3/8  reference sweep 4               F1 help
//   CSV: out.csv                                    (or what the layer did last)
#pragma once

#include <string>
#include <vector>

#include "host/host_view.h"

namespace dsa98 {

inline constexpr int kReadoutLines = 4;

std::vector<std::string> ReadoutLines(const HostView& view);
// "433.000 MHz  -30.1 dB", with "above the scale" or "below the scale" where the bar is cut.
std::string ReadingText(const MarkerReading& reading);

}  // namespace dsa98
