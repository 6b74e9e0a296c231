// The plot box, the graticule positions and the drawing of the graticule with its level labels.
#pragma once

#include <cstdint>

namespace dsa98 {

struct Program;

inline constexpr int16_t kGraticuleColour = 2;

// The plot geometry, the line positions and the glyph rows of the level labels.
void InitDisplayTables(Program& p);
// The clip reset, the lines and the level labels 0 ... -80.
void DrawGraticule(Program& p);
// The lines alone, again, at the positions of the tables: the eleven vertical lines, then the
// eight horizontal ones.
void RedrawGraticuleLines(Program& p);

}  // namespace dsa98
