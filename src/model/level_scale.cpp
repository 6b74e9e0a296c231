#include "model/level_scale.h"

#include <algorithm>

#include "runtime/conversions.h"

namespace dsa98 {

ScaleRow ScaleRowOf(int16_t value, int16_t bias, int16_t plotHeight) {
  float t = static_cast<float>(value) * 2.5f;
  t = t / 1024.0f;
  float u = 1.0f - t;
  u = u * static_cast<float>(plotHeight);
  u = u / 3.0f;
  u = u + static_cast<float>(bias);
  // A bias far beyond +-24000 would carry the row out of int16; it is held at the limit instead.
  return ScaleRow{u, RoundToInt16(std::clamp(u, -32768.0f, 32767.0f))};
}

double ScaleDbOfRow(double row, const PlotGeometry& plot) {
  if (plot.plotHeight <= 0) return kTopLineDb;
  return kTopLineDb - (row - plot.plotTop) * kDbPerDivision * kScaleDivisions / plot.plotHeight;
}

double RowOfScaleDb(double db, const PlotGeometry& plot) {
  if (plot.plotHeight <= 0) return plot.plotTop;
  return plot.plotTop + (kTopLineDb - db) * plot.plotHeight / (kDbPerDivision * kScaleDivisions);
}

}  // namespace dsa98
