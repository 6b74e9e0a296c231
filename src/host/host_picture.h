// The host layer drawn as pixels: its traces and markers over the plot of the composed screen,
// the readout strip below the 640 x 400 screen, the waterfall below that, the help over it all.
// The picture is 640 pixels wide, RGB, rows top to bottom; its first 400 rows are the screen.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "host/host_readout.h"
#include "host/host_view.h"
#include "render/rgb_image.h"

namespace dsa98 {

inline constexpr int kStripRows = 6;  // the readout's text rows below the screen
inline constexpr int kStripHeight = kCellHeight * kStripRows;
inline constexpr int kWaterfallHeight = kWaterfallRows;

// The colours of the layer, none of them one of the analyzer's.
Rgb RgbOf(HostColour colour);

// Where a marker's label stands over the plot: its letters ("P", "1".."4", "R") above the tip of
// its triangle, moved up (or down, near the top) a row where it would cover another label.
struct MarkerLabel {
  std::string text;
  HostColour colour = HostColour::Text;
  int column = 0;  // of the plot
  int tipRow = 0;  // the triangle's tip
  int x = 0, y = 0, width = 0, height = 0;  // the label's box on the picture
};
std::vector<MarkerLabel> MarkerLabels(const HostView& view);

// The colour of a waterfall's level code (0: no level, black; 1..255: -80..0 dB), dark blue
// through cyan, yellow and red to white.
Rgb WaterfallColour(uint8_t code);

// The height of the whole picture: screen, strip, and the waterfall when it is on.
int HostPictureHeight(bool waterfall);

// Over the composed screen (the first 400 rows of a picture of the screen's width): the traces
// and markers while the layer is shown, and the help while it is shown.
void DrawHostOverlay(const HostView& view, RgbImage& picture);
// Below the screen, in a picture HostPictureHeight(view.waterfall) rows tall: the readout strip
// (with the glosses of what the screen shows, if given) and the waterfall. Throws
// std::logic_error for a picture of another size.
void DrawHostStrip(const HostView& view, const Screen* screen, RgbImage& picture);
// The whole picture of a screen with the layer: HostPictureHeight(view.waterfall) rows.
RgbImage ComposeHostPicture(const Screen& screen, const HostView& view);

// The host key's screenshots: the analyzer's screen alone ("dsa98-YYYYMMDD-HHMMSS.png", 640 x
// 400, as --screenshot writes it) and the same with the layer ("...-layer.png"), in the folder.
// Returns both paths. Throws HostError (Output) when either cannot be written.
std::pair<std::filesystem::path, std::filesystem::path> WriteScreenshots(const Screen& screen, const HostView& view,
                                                                         const std::filesystem::path& folder,
                                                                         const std::tm& localTime);

}  // namespace dsa98
