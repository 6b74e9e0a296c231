// Composes what the PC-98 display showed: the text layer over the graphics plane, as RGB pixels.
#pragma once

#include "console/screen.h"
#include "render/rgb_image.h"

namespace dsa98 {

// The digital 8-colour palette: bit 0 blue, bit 1 red, bit 2 green. Colour numbers above 7 are
// taken modulo 8.
constexpr Rgb PaletteColour(int colour) {
  return Rgb{static_cast<uint8_t>(colour & 2 ? 255 : 0), static_cast<uint8_t>(colour & 4 ? 255 : 0),
             static_cast<uint8_t>(colour & 1 ? 255 : 0)};
}

// Fills the frame: each pixel of the graphics plane in its colour, then every text cell over it.
// Lit glyph pixels take the cell's colour; unlit ones let the graphics show through.
void ComposeFrame(const Screen& screen, ScreenRgb frame);

}  // namespace dsa98
