// The 7 x 11 bitmap digits of the level scale, as rows of "0" and "1" characters.
#pragma once

#include <array>
#include <string>

namespace dsa98 {

// glyphRows[glyph 0..15][row 0..11]; glyphs 1..14 and rows 1..11 hold seven "0"/"1" characters.
using GlyphRows = std::array<std::array<std::string, 12>, 16>;

}  // namespace dsa98
