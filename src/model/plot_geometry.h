// The plot box and the positions of the graticule lines.
#pragma once

#include <array>
#include <cstdint>

namespace dsa98 {

struct PlotGeometry {
  int16_t plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0, plotHeight = 0;
  std::array<int16_t, 11> vLineX{};
  int16_t lastVLine = 0;
  std::array<int16_t, 11> hLineY{};
  int16_t lastHLine = 0;
};

}  // namespace dsa98
