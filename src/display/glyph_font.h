// The 7 x 11 bitmap digits of the level scale.
#pragma once

#include <cstdint>

#include "model/glyph_rows.h"

namespace dsa98 {

class Console;

void FillGlyphRows(GlyphRows& rows);
// The number's text right-justified in `width` cells of 8 pixels from x, its base row at y.
void DrawGlyphNumber(Console& console, const GlyphRows& glyphRows, float value, int16_t width, int16_t x, int16_t y,
                     int16_t colour);

}  // namespace dsa98
