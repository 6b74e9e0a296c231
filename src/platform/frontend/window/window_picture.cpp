/*
 * Works out where the picture sits in an output, and when and how the entry cursor shows, by plain
 * arithmetic on sizes, milliseconds and frame bytes; nothing is kept between calls.
 */
#include "platform/frontend/window/window_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "host/output_files.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "runtime/host_error.h"

namespace dsa98 {

PictureRect FitPicture(int outputWidth, int outputHeight) {
  return FitPicture(outputWidth, outputHeight, kPixelWidth, kPixelHeight);
}

PictureRect FitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
  PictureRect rect;
  // Whole division: 1300 x 900 for a 640 x 400 picture gives min(2, 2) = 2, so 1280 x 800 at (10,
  // 50).
  const int scale = std::min(outputWidth / pictureWidth, outputHeight / pictureHeight);
  if (scale >= 1) {
    rect.width = pictureWidth * scale;
    rect.height = pictureHeight * scale;
  } else if (int64_t{outputWidth} * pictureHeight <= int64_t{outputHeight} * pictureWidth) {
    // The width is the tighter side here: 320 x 400 gives 320 x 200 at y = 100. The floor of 1
    // keeps the rectangle from being empty.
    rect.width = std::max(outputWidth, 1);
    rect.height = std::max(static_cast<int>(int64_t{outputWidth} * pictureHeight / pictureWidth), 1);
  } else {
    rect.height = std::max(outputHeight, 1);
    rect.width = std::max(static_cast<int>(int64_t{outputHeight} * pictureWidth / pictureHeight), 1);
  }
  rect.x = (outputWidth - rect.width) / 2;
  rect.y = (outputHeight - rect.height) / 2;
  return rect;
}

// Lit for 0..399 ms, dark for 400..799, then lit again.
bool CursorLit(int64_t msSinceShown) { return msSinceShown / kCursorBlinkMs % 2 == 0; }

void DrawCursor(ScreenRgb frame, int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
    uint8_t* pixel = frame.data() + (static_cast<std::size_t>(y) * kPixelWidth + (column - 1) * kCellWidth) * 3;
    // Inverting the same cell a second time restores its pixels.
    for (int k = 0; k < kCellWidth * 3; ++k) pixel[k] = static_cast<uint8_t>(~pixel[k]);
  }
}

}  // namespace dsa98
