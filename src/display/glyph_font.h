// The 7 x 11 bitmap digits of the level scale.
#pragma once

#include <cstdint>

#include "model/glyph_rows.h"

namespace dsa98 {

struct Program;

void FillGlyphRows(GlyphRows& rows);
void DrawGlyphNumber(Program& p, float value, int16_t width, int16_t x, int16_t y, int16_t colour);

}  // namespace dsa98
