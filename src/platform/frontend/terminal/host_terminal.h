// The host layer in the terminal. Over the 25 rows of the analyzer's screen: the level labels of
// the graticule as text ("-10dB" where the terminal could show their glyphs only as braille dots),
// the names of the markers above their bars (P, 1..4, R, each a cell of its own), and the help
// while it is shown. Below row 25, on the rows the terminal has there, the readout.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"
#include "host/host_layer.h"
#include "platform/frontend/terminal/terminal_frame.h"

namespace dsa98 {

// What the layer shows instead of the screen's cells in one row (1..25).
RowOverride HostRowOverride(const Screen& screen, const HostView& view, int row);
// Row 1..25 as the terminal shows it with the layer: the help's line while it is shown, else the
// screen's row with the layer's cells.
std::string ComposeHostTerminalRow(const Screen& screen, const HostView& view, int row);
// The readout on `rows` rows of the terminal from `firstRow` on (26 on), each row whole: the most
// important lines where fewer rows are free than the readout has, blank rows after the last line.
std::vector<std::string> ComposeReadoutRows(const HostView& view, const Screen& screen, int firstRow, int rows);

}  // namespace dsa98
