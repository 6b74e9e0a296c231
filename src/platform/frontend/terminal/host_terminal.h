// The host layer in the terminal. Over the analyzer's screen: the traces and markers in their
// colours (drawn into the picture the dots are taken from, as in the layer's own pictures); at a
// scale of 1, where braille dots would be too coarse to read, the level labels of the graticule
// as text ("-10dB") and the names of the markers above their bars (P, 1..4, R, each a cell of
// its own); the help while it is shown. Below the screen, on the lines the layout gives them, the
// readout (the layer's one model of it, its lines in their colours) and the waterfall.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "host/host_readout.h"
#include "host/host_view.h"
#include "platform/frontend/terminal/terminal_frame.h"

namespace dsa98 {

// The graphics plane with the layer's traces and markers over it (never the help), painted into
// a picture of the screen's size.
void PaintHostPlane(const Screen& screen, const HostView& view, RgbImage& picture);
RgbImage HostPlanePicture(const Screen& screen, const HostView& view);
// What the layer shows instead of the screen's cells in one row (1..25) at a scale of 1.
RowOverride HostRowOverride(const Screen& screen, const HostView& view, int row);
ScreenOverride HostScreenOverride(const Screen& screen, const HostView& view);
// At a scale of 2 or 3 the same as text in the screen's lines: each drawn label right against the
// plot on the line of its graticule line, each marker's letter where its glyph is, the dots of
// those glyphs taken away. (At a scale of 4 every dot is a pixel, and the glyphs read as they are.)
void PutHostText(const Screen& screen, const HostView& view, const TerminalLayout& layout,
                 std::vector<TerminalLine>& lines);
// Row 1..25 at a scale of 1 as the terminal shows it with the layer: the help's line while it
// is shown, else the screen's row with the layer's cells and dots.
std::string ComposeHostTerminalRow(const Screen& screen, const HostView& view, int row);

// Line `line` (1-based) of the help, over the screen's `width` columns.
std::string ComposeHelpLine(const HostView& view, int line, int width, const TerminalCapabilities& caps = {});
// A line of the readout on the terminal's line `row`, each part in its colour.
std::string ComposeReadoutRow(const ReadoutLine& line, int row, const TerminalCapabilities& caps = {});
// The readout on `rows` lines of the terminal from `firstRow` on, each line whole: the most
// important lines where fewer rows are free than the readout has, blank lines after the last.
std::vector<std::string> ComposeReadoutRows(const Readout& readout, int firstRow, int rows,
                                            const TerminalCapabilities& caps = {});
// Line `index` (0-based) of the waterfall on the terminal's line `row`: two sweeps a line as
// half blocks where the terminal has colours and UTF-8, else one a line in ASCII shades; each
// cell the highest level of the plot columns under it.
std::string ComposeWaterfallLine(const HostView& view, const TerminalLayout& layout, int index, int row,
                                 const TerminalCapabilities& caps = {});
// How many sweeps a waterfall line shows.
int SweepsPerWaterfallLine(const TerminalCapabilities& caps);

// The plot column (0..500) under a terminal cell (1-based) of the screen or of the waterfall,
// for the mouse; nothing outside the plot. `cellWidth`/`cellHeight`: the pixels of a cell when
// the screen is a picture at its own size (sixel), else 0.
std::optional<int> PlotColumnAt(const TerminalLayout& layout, const PlotGeometry& plot, int column, int line,
                                int cellWidth = 0, int cellHeight = 0);

}  // namespace dsa98
