// Pictures as RGB bytes: rows top to bottom, three bytes (red, green, blue) a pixel, no padding.
// The screen's frame is 640 x 400 of them; a front end's picture may have rows of its own below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/screen.h"

namespace dsa98 {

struct Rgb {
  uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::size_t kFrameBytes = std::size_t{kPixelWidth} * kPixelHeight * 3;
// The composed screen: the first 640 x 400 pixels of a picture of the screen's width.
using ScreenRgb = std::span<uint8_t, kFrameBytes>;

// A picture of its own size, black when made.
class RgbImage {
 public:
  RgbImage(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  std::span<uint8_t> bytes() { return bytes_; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  // The screen's frame in the top rows. Throws std::logic_error for a picture narrower or wider
  // than the screen, or less tall.
  ScreenRgb frame();

  // Throws std::out_of_range for a pixel outside the picture.
  Rgb At(int x, int y) const;
  // A pixel outside the picture is left out.
  void Put(int x, int y, Rgb colour) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    uint8_t* pixel = bytes_.data() + Offset(x, y);
    pixel[0] = colour.red;
    pixel[1] = colour.green;
    pixel[2] = colour.blue;
  }

 private:
  std::size_t Offset(int x, int y) const { return (static_cast<std::size_t>(y) * width_ + x) * 3; }

  int width_, height_;
  std::vector<uint8_t> bytes_;
};

}  // namespace dsa98
