/*
 * Checks the plot geometry tables and the graticule drawn from them, pixel for pixel. The fixture
 * fills the tables of one AnalyzerState, each drawing test passes them to DrawGraticule on a
 * ConsoleRig, and the resulting screen is compared with a plane painted by the support helpers.
 * The tables must be filled before the first drawing call, which takes its line positions and
 * glyphs from them.
 */
#include "display/graticule.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "display/glyph_pictures.h"
#include "model/analyzer_state.h"
#include "support/console_rig.h"
#include "support/planes.h"

namespace dsa98 {
namespace {

using testing::PaintLabel;
using testing::ConsoleRig;
using testing::Plane;

TEST(InitDisplayTables, GeometryAndLinePositions) {
  AnalyzerState a;
  for (int pass = 0; pass < 2; ++pass) {  // a restart gives the same values
    InitDisplayTables(a.plot, a.glyphRows);
    const PlotGeometry& g = a.plot;
    EXPECT_EQ(g.plotLeft, 80);
    EXPECT_EQ(g.plotTop, 50);
    EXPECT_EQ(g.plotRight, 580);
    EXPECT_EQ(g.plotBottom, 370);
    EXPECT_EQ(g.plotHeight, 320);
    EXPECT_EQ(g.lastVLine, 10);
    EXPECT_EQ(g.vLineX, (std::array<int16_t, 11>{80, 130, 180, 230, 280, 330, 380, 430, 480, 530, 580}));
    EXPECT_EQ(g.lastHLine, 7);
    // Entries 0 to lastHLine are the rows 50 to 330 in steps of 40. The next step would be 370,
    // the bottom edge, which gets no line, so the three entries after index 7 stay 0.
    EXPECT_EQ(g.hLineY, (std::array<int16_t, 11>{50, 90, 130, 170, 210, 250, 290, 330, 0, 0, 0}));
    EXPECT_EQ(a.glyphRows[1][1], "0111110");
  }
}

class Graticule : public ::testing::Test {
 protected:
  Graticule() { InitDisplayTables(a.plot, a.glyphRows); }

  // The graticule and its labels, painted from the figures of the plot box alone.
  static Plane ExpectedPlane() {
    Plane plane{};
    testing::PaintGraticule(plane);
    testing::PaintLevelLabels(plane);
    return plane;
  }

  void ExpectPlane(const Plane& expected) { testing::ExpectPlane(screen(), expected); }

  const Screen& screen() { return rig.console.screen(); }
  ConsoleRig rig;
  AnalyzerState a;
};

TEST_F(Graticule, LinesAndLabelsPixelForPixel) {
  DrawGraticule(rig.console, a.plot, a.glyphRows);
  ExpectPlane(ExpectedPlane());
  EXPECT_EQ(screen().Pixel(80, 370), 2);  // end of the first vertical line
  EXPECT_EQ(screen().Pixel(81, 370), 0);  // no horizontal line on the bottom edge
}

TEST_F(Graticule, LabelsStayLeftOfTheBoxAndTheLastReachesRow376) {
  DrawGraticule(rig.console, a.plot, a.glyphRows);
  int lowest = -1;
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < 80; ++x)
      if (screen().Pixel(x, y) != 0) {
        EXPECT_GE(x, 44);
        EXPECT_LE(x, 74);
        // If no label pixel is found, lowest stays -1 and the check after the loops fails, so an
        // empty label area cannot pass.
        lowest = std::max(lowest, y);
      }
  EXPECT_EQ(lowest, 376);
}

TEST_F(Graticule, ResetsTheClipSoTheLabelsAreDrawn) {
  // The labels lie in columns 44 to 74, left of this clip, so they would be lost if it were still
  // in force while drawing.
  rig.console.SetClip(80, 50, 580, 370);
  DrawGraticule(rig.console, a.plot, a.glyphRows);
  EXPECT_FALSE(screen().clipActive);
  ExpectPlane(ExpectedPlane());
}

TEST_F(Graticule, AClearWithThePlotClipWipesTheLinesAndKeepsTheLabels) {
  DrawGraticule(rig.console, a.plot, a.glyphRows);
  rig.console.SetClip(a.plot.plotLeft, a.plot.plotTop, a.plot.plotRight, a.plot.plotBottom);
  rig.console.ClearScreen();
  Plane labelsOnly = ExpectedPlane();
  // Both bounds are inclusive, like the clip: column 580 carries the last vertical line, and row
  // 370 the ends of the vertical lines.
  for (int y = 50; y <= 370; ++y)
    for (int x = 80; x <= 580; ++x) labelsOnly[y * kPixelWidth + x] = 0;
  ExpectPlane(labelsOnly);
}

TEST_F(Graticule, DrawnAgainOverItselfChangesNothing) {
  DrawGraticule(rig.console, a.plot, a.glyphRows);
  DrawGraticule(rig.console, a.plot, a.glyphRows);
  ExpectPlane(ExpectedPlane());
}

}  // namespace
}  // namespace dsa98
