// The host layer drawn as pixels: its traces and markers over the plot of the composed screen,
// the readout strip below the 640 x 400 screen, the waterfall below that, the help over it all.
// The picture is 640 pixels wide, RGB, rows top to bottom; its first 400 rows are the screen.
#pragma once

#include <ctime>
#include <filesystem>
#include <utility>

#include "console/screen.h"
#include "host/host_view.h"
#include "render/rgb_image.h"

namespace dsa98 {

inline constexpr int kStripHeight = kCellHeight * 4;  // the readout's four text rows
inline constexpr int kWaterfallHeight = kWaterfallRows;

// The colours of the layer, none of them one of the analyzer's.
inline constexpr Rgb kMaxHoldColour{255, 140, 0};
inline constexpr Rgb kMinHoldColour{80, 160, 255};
inline constexpr Rgb kAverageColour{120, 255, 120};
inline constexpr Rgb kReferenceColour{200, 120, 255};
inline constexpr Rgb kPeakColour{255, 230, 0};
inline constexpr Rgb kMarkerColour{0, 230, 230};

// The height of the whole picture: screen, strip, and the waterfall when it is on.
int HostPictureHeight(bool waterfall);

// Over the composed screen (the first 400 rows of a picture of the screen's width): the traces
// and markers while the layer is shown, and the help while it is shown.
void DrawHostOverlay(const HostView& view, RgbImage& picture);
// Below the screen, in a picture HostPictureHeight(view.waterfall) rows tall: the readout strip
// and the waterfall. Throws std::logic_error for a picture of another size.
void DrawHostStrip(const HostView& view, RgbImage& picture);
// The whole picture of a screen with the layer: HostPictureHeight(view.waterfall) rows.
RgbImage ComposeHostPicture(const Screen& screen, const HostView& view);

// The host key's screenshots: the analyzer's screen alone ("dsa98-YYYYMMDD-HHMMSS.png", 640 x
// 400, as --screenshot writes it) and the same with the layer ("...-layer.png"), in the folder.
// Returns both paths. Throws HostError (Output) when either cannot be written.
std::pair<std::filesystem::path, std::filesystem::path> WriteScreenshots(const Screen& screen, const HostView& view,
                                                                         const std::filesystem::path& folder,
                                                                         const std::tm& localTime);

}  // namespace dsa98
