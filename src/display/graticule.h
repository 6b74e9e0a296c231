// The plot box, the graticule positions and the drawing of the graticule with its level labels.
#pragma once

#include <cstdint>

#include "model/glyph_rows.h"

namespace dsa98 {

class Console;
struct PlotGeometry;

inline constexpr int16_t kGraticuleColour = 2;

// The plot geometry, the line positions and the glyph rows of the level labels.
void InitDisplayTables(PlotGeometry& plot, GlyphRows& glyphRows);
// The clip reset, the lines and the level labels 0 ... -80.
void DrawGraticule(Console& console, const PlotGeometry& plot, const GlyphRows& glyphRows);
// The lines alone, again, at the positions of the tables: the eleven vertical lines, then the
// eight horizontal ones.
void RedrawGraticuleLines(Console& console, const PlotGeometry& plot);

}  // namespace dsa98
