// The plot box and the positions of the graticule lines.
#pragma once

#include <array>
#include <cstdint>

#include "model/trace.h"

namespace dsa98 {

// The plot box on the 640 x 400 plane, edges included: one pixel column for each display column.
inline constexpr int16_t kPlotLeft = 80;
inline constexpr int16_t kPlotTop = 50;
inline constexpr int16_t kPlotRight = kPlotLeft + kLastColumn;  // 580
inline constexpr int16_t kPlotBottom = 370;

struct PlotGeometry {
  int16_t plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0, plotHeight = 0;
  std::array<int16_t, 11> vLineX{};
  int16_t lastVLine = 0;
  std::array<int16_t, 11> hLineY{};
  int16_t lastHLine = 0;
};

// The plot box and its height, the line tables still empty.
constexpr PlotGeometry PlotBox() {
  PlotGeometry g;
  g.plotLeft = kPlotLeft;
  g.plotRight = kPlotRight;
  g.plotTop = kPlotTop;
  g.plotBottom = kPlotBottom;
  g.plotHeight = kPlotBottom - kPlotTop;
  return g;
}

}  // namespace dsa98
