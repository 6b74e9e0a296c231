/*
 * Makes a picture's zeroed bytes, lends out its top rows as the screen's frame and reads single
 * pixels with a bounds check.
 */
#include "render/rgb_image.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace dsa98 {

// A negative size becomes 0 before bytes_ is sized from it, since the members are initialised in
// the order declared.
RgbImage::RgbImage(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      bytes_(static_cast<std::size_t>(width_) * height_ * 3) {}

ScreenRgb RgbImage::frame() {
  if (width_ != kPixelWidth || height_ < kPixelHeight)
    throw std::logic_error("a picture of " + std::to_string(width_) + " x " + std::to_string(height_) +
                           " pixels holds no screen");
  return ScreenRgb(bytes_.data(), kFrameBytes);
}

Rgb RgbImage::At(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_)
    throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) + " outside the picture");
  const uint8_t* pixel = bytes_.data() + Offset(x, y);
  return Rgb{pixel[0], pixel[1], pixel[2]};
}

}  // namespace dsa98
