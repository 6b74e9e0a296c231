// The screen as a picture that the terminal shows pixel for pixel: DEC sixel (through libsixel)
// or the kitty graphics protocol. The picture is the one the headless renderer makes; its colours
// are sent as they are (sixel: as the percentages of its colour registers), without dithering.
#pragma once

#include <string>

#include "render/rgb_image.h"

namespace dsa98 {

// The picture as one sixel image (DCS q ... ST), its colours a palette of their own.
std::string SixelOf(const RgbImage& picture);

// The picture through the kitty graphics protocol, compressed (zlib) and in chunks, put at the
// cursor over `columns` x `lines` cells, under the text, the cursor left where it is. Each call
// replaces the picture before it.
std::string KittyOf(const RgbImage& picture, int columns, int lines);
// Takes the picture away again.
inline constexpr char kKittyDelete[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace dsa98
