// Composes what the PC-98 display showed: the text layer over the graphics plane, as RGB pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/screen.h"

namespace dsa98 {

inline constexpr std::size_t kFrameBytes = std::size_t{kPixelWidth} * kPixelHeight * 3;

struct Rgb {
  uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The digital 8-colour palette: bit 0 blue, bit 1 red, bit 2 green. Colour numbers above 7 are
// taken modulo 8.
constexpr Rgb PaletteColour(int colour) {
  return Rgb{static_cast<uint8_t>(colour & 2 ? 255 : 0), static_cast<uint8_t>(colour & 4 ? 255 : 0),
             static_cast<uint8_t>(colour & 1 ? 255 : 0)};
}

// Fills rgb (kFrameBytes bytes, rows top to bottom, 3 bytes a pixel) with the frame: each pixel of
// the graphics plane in its colour, then every text cell over it. Lit glyph pixels take the cell's
// colour; unlit ones let the graphics show through.
void ComposeFrame(const Screen& screen, uint8_t* rgb);

}  // namespace dsa98
