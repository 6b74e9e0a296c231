// What the window draws, apart from SDL: how big the window is at first, where the picture goes in
// it, and the entry cursor.
#pragma once

#include <cstdint>

#include "console/screen.h"
#include "render/rgb_image.h"

namespace dsa98 {

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture as the window shows it: the screen's 640 x 400 pixels with the host layer's rows
// below them, in the proportions of square pixels (the screen 16:10) or of the PC-98's 4:3
// monitor, on which the 400 rows filled the height of a 4:3 picture (each row 6/5 as tall as a
// pixel is wide). A window bigger than the picture is filled with the largest whole scale, so
// that every pixel is a square of output pixels (or, on the 4:3 monitor, a block of rows of about
// 6/5 of that height), or with `anyScale` with the largest scale that keeps the proportions.
struct PictureLayout {
  int width = kPixelWidth, height = kPixelHeight;
  bool monitorAspect = false;
  bool anyScale = false;
};

// The picture's height on the output at a whole scale.
int ShownHeight(const PictureLayout& layout, int scale);

// The place of the picture in an output of this many pixels: the proportions kept, centred, black
// bars beside it. An output smaller than the picture at scale 1 gets it shrunk to fit.
PictureRect FitPicture(int outputWidth, int outputHeight, const PictureLayout& layout);

// The borders a window manager puts around the window (title bar, frame), in pixels.
struct WindowBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The largest whole scale (at least 1, at most kLargestScale) at which the picture and the window's
// borders fit into an area of the display.
inline constexpr int kLargestScale = 8;
int LargestWholeScale(int areaWidth, int areaHeight, const WindowBorders& borders, const PictureLayout& layout);

// The PC-98 shows the cursor of an entry as a blinking block: the cell in inverse colours.
inline constexpr int kCursorBlinkMs = 400;  // on as long as off
bool CursorLit(int64_t msSinceShown);
// Inverts the 8 x 16 pixels of the cell (row 1..25, column 1..80; column 81, a full row, shows
// nothing) in a composed frame.
void DrawCursor(ScreenRgb frame, int row, int column);

}  // namespace dsa98
