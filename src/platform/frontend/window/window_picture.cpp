#include "platform/frontend/window/window_picture.h"

#include <algorithm>

namespace dsa98 {

namespace {

// The picture's shown height over its width, as a fraction: height * rows / (width * columns).
struct Proportion {
  int64_t rows = 1, columns = 1;
};

Proportion ProportionOf(const PictureLayout& layout) {
  return layout.monitorAspect ? Proportion{6, 5} : Proportion{1, 1};
}

// The largest proportional picture inside the output, at least one pixel each way.
PictureRect Proportional(int outputWidth, int outputHeight, const PictureLayout& layout) {
  const Proportion p = ProportionOf(layout);
  const int64_t shownHeight = int64_t{layout.height} * p.rows, width = int64_t{layout.width} * p.columns;
  PictureRect rect;
  if (int64_t{outputWidth} * shownHeight <= int64_t{outputHeight} * width) {
    rect.width = outputWidth;
    rect.height = static_cast<int>(int64_t{outputWidth} * shownHeight / width);
  } else {
    rect.height = outputHeight;
    rect.width = static_cast<int>(int64_t{outputHeight} * width / shownHeight);
  }
  rect.width = std::max(rect.width, 1);
  rect.height = std::max(rect.height, 1);
  return rect;
}

// The largest whole scale at which the picture fits, or 0.
int WholeScale(int64_t width, int64_t height, const PictureLayout& layout) {
  const Proportion p = ProportionOf(layout);
  if (width < 0 || height < 0) return 0;
  return static_cast<int>(std::min(width / layout.width, height * p.columns / (int64_t{layout.height} * p.rows)));
}

}  // namespace

int ShownHeight(const PictureLayout& layout, int scale) {
  const Proportion p = ProportionOf(layout);
  // Rounded to the nearest row: 464 rows at 6/5 are 556.8 of them.
  return static_cast<int>((int64_t{layout.height} * scale * p.rows * 2 + p.columns) / (2 * p.columns));
}

PictureRect FitPicture(int outputWidth, int outputHeight, const PictureLayout& layout) {
  PictureRect rect;
  if (const int scale = WholeScale(outputWidth, outputHeight, layout); scale >= 1 && !layout.anyScale) {
    rect.width = layout.width * scale;
    rect.height = ShownHeight(layout, scale);
  } else {
    rect = Proportional(outputWidth, outputHeight, layout);
  }
  rect.x = (outputWidth - rect.width) / 2;
  rect.y = (outputHeight - rect.height) / 2;
  return rect;
}

int LargestWholeScale(int areaWidth, int areaHeight, const WindowBorders& borders, const PictureLayout& layout) {
  const int scale = WholeScale(int64_t{areaWidth} - borders.left - borders.right,
                               int64_t{areaHeight} - borders.top - borders.bottom, layout);
  return std::clamp(scale, 1, kLargestScale);
}

bool CursorLit(int64_t msSinceShown) { return msSinceShown / kCursorBlinkMs % 2 == 0; }

void DrawCursor(ScreenRgb frame, int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
    uint8_t* pixel = frame.data() + (static_cast<std::size_t>(y) * kPixelWidth + (column - 1) * kCellWidth) * 3;
    for (int k = 0; k < kCellWidth * 3; ++k) pixel[k] = static_cast<uint8_t>(~pixel[k]);
  }
}

}  // namespace dsa98
