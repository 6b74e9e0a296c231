#include "display/graticule.h"

#include "runtime/checked_arith.h"
#include "console/console.h"
#include "model/level_scale.h"
#include "model/plot_geometry.h"
#include "display/glyph_font.h"

namespace dsa98 {

namespace {

// The 50-pixel step of the vertical lines: a tenth of the 500 pixels between the edges.
constexpr int16_t kVLineStep = (kPlotRight - kPlotLeft) / 10;
constexpr int16_t kLabelColour = 7;

// y of horizontal division i of the level scale, in int16 arithmetic with the quotient truncated.
int16_t DivisionY(const PlotGeometry& g, int16_t i) {
  return Add16(Quot16(Mul16(i, g.plotHeight), kScaleDivisions), g.plotTop);
}

}  // namespace

void InitDisplayTables(PlotGeometry& g, GlyphRows& glyphRows) {
  g = PlotBox();

  g.lastVLine = -1;
  for (int16_t x = g.plotLeft; x <= g.plotRight; x = Add16(x, kVLineStep)) {
    g.lastVLine = Add16(g.lastVLine, 1);
    g.vLineX.at(g.lastVLine) = x;
  }

  g.lastHLine = kScaleDivisions - 1;  // no line on the bottom edge
  for (int16_t i = 0; i <= g.lastHLine; ++i) g.hLineY.at(i) = DivisionY(g, i);

  FillGlyphRows(glyphRows);
}

void RedrawGraticuleLines(Console& console, const PlotGeometry& g) {
  for (int16_t v = 0; v <= g.lastVLine; ++v) {
    const int16_t x = g.vLineX.at(v);
    console.DrawLine(x, g.plotTop, x, g.plotBottom, kGraticuleColour, LineKind::FilledBox);
  }
  for (int16_t h = 0; h <= g.lastHLine; ++h) {
    const int16_t y = g.hLineY.at(h);
    console.DrawLine(g.plotLeft, y, g.plotRight, y, kGraticuleColour, LineKind::Segment);
  }
}

void DrawGraticule(Console& console, const PlotGeometry& g, const GlyphRows& glyphRows) {
  console.ResetClip();
  RedrawGraticuleLines(console, g);

  // The level scale: 0 at the top line down to -80 at the bottom edge.
  for (int16_t i = 0; i <= kScaleDivisions; ++i) {
    int16_t y = DivisionY(g, i);
    float value = static_cast<float>(Sub16(kTopLineDb, Mul16(kDbPerDivision, i)));
    DrawGlyphNumber(console, glyphRows, value, 4, Sub16(g.plotLeft, 45), Add16(y, 6), kLabelColour);
  }
}

}  // namespace dsa98
