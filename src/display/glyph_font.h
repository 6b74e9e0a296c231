// The 7 x 11 bitmap digits of the level scale.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dsa98 {

struct Program;

// glyphRows[glyph 0..15][row 0..11]; glyphs 1..14 and rows 1..11 hold seven "0"/"1" characters.
using GlyphRows = std::array<std::array<std::string, 12>, 16>;

void FillGlyphRows(GlyphRows& rows);
void DrawGlyphNumber(Program& p, float value, int16_t width, int16_t x, int16_t y, int16_t colour);

}  // namespace dsa98
