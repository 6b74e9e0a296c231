// The plot box, the graticule positions and the drawing of the graticule with its level labels.
#pragma once

#include <array>
#include <cstdint>

namespace dsa98 {

struct Program;

struct PlotGeometry {
  int16_t plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0, plotHeight = 0;
  std::array<int16_t, 11> vLineX{};
  int16_t lastVLine = 0;
  std::array<int16_t, 11> hLineY{};
  int16_t lastHLine = 0;
};

void InitDisplayTables(Program& p);
void DrawGraticule(Program& p);

}  // namespace dsa98
