// What the window draws, apart from SDL: where the 640 x 400 picture goes in the window, and the
// entry cursor.
#pragma once

#include <cstdint>

#include "console/screen.h"
#include "render/rgb_image.h"

namespace dsa98 {

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The place of the picture in an output of this many pixels: the aspect kept, centred, black bars
// beside it. Scaled by the largest whole factor that fits, so every screen pixel is a square of
// output pixels; an output smaller than 640 x 400 gets the picture shrunk to fit.
PictureRect FitPicture(int outputWidth, int outputHeight);
// The same for a picture of any size (the screen with the host layer's strip below it).
PictureRect FitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);

// The PC-98 shows the cursor of an entry as a blinking block: the cell in inverse colours.
inline constexpr int kCursorBlinkMs = 400;  // on as long as off
bool CursorLit(int64_t msSinceShown);
// Inverts the 8 x 16 pixels of the cell (row 1..25, column 1..80; column 81, a full row, shows
// nothing) in a composed frame.
void DrawCursor(ScreenRgb frame, int row, int column);

}  // namespace dsa98
