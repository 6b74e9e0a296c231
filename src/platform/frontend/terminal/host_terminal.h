// The host layer in the terminal. Over the 25 rows of the analyzer's screen: the level labels of
// the graticule as text ("-10dB" where the terminal could show their glyphs only as braille dots),
// the letters of the markers above their bars, and the help while it is shown. Below row 25, on
// the rows the terminal has there, the readout.
#pragma once

#include <string>

#include "console/screen.h"
#include "host/host_layer.h"
#include "platform/frontend/terminal/terminal_frame.h"

namespace dsa98 {

// What the layer shows instead of the screen's cells in one row (1..25).
RowOverride HostRowOverride(const Screen& screen, const HostView& view, int row);
// Row 1..25 as the terminal shows it with the layer: the help's line while it is shown, else the
// screen's row with the layer's cells.
std::string ComposeHostTerminalRow(const Screen& screen, const HostView& view, int row);
// Line 0..kReadoutLines-1 of the readout on the terminal's row `row` (26 on).
std::string ComposeReadoutRow(const HostView& view, int line, int row);

}  // namespace dsa98
