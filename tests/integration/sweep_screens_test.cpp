// Whole sweeps drawn against the simulated RF unit on the virtual clock, with the shipped BASE.DAT:
// the screen is compared with what the model says it must show (the bars of the measured trace,
// the graticule, the labels and the panel), and the picture of each is written as a PNG.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "runtime/conversions.h"
#include "control/program.h"
#include "display/glyph_pictures.h"
#include "display/graticule.h"
#include "platform/sim/scene.h"
#include "render/screenshot.h"
#include "sweep/trace_drawing.h"
#include "support/temp_folder.h"
#include "support/planes.h"
#include "support/simulated_rig.h"
#include "support/sweep_rig.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {
namespace {

using testing::Plane;
using testing::ExpectPlane;

Scene CarrierScene() {
  Scene scene;
  scene.seed = 11;
  scene.noiseDbm = -85;
  scene.noiseSpreadDb = 1.0;
  scene.carriers = {{520.0, -30}, {470.0, -60}};
  return scene;
}

// The program from its start to the first sweep, over the simulated unit: centre 500, span 100.
class Analyzer : public testing::SimulatedRig {
 public:
  Analyzer() : SimulatedRig(CarrierScene()) {
    StartUp();
    DrawGraticule(console(), p.state.plot, p.state.glyphRows);
    console().SetClip(80, 50, 580, 370);
  }

  void Plan() { SimulatedRig::Plan(500, 100); }
};

// The whole plane after a sweep: the nine labels, the graticule and the bars of the trace.
Plane ExpectedPlane(const Program& p, bool withColumn0) {
  Plane plane{};
  testing::PaintLevelLabels(plane);
  testing::PaintGraticule(plane);
  for (int i = withColumn0 ? 0 : 1; i <= 500; ++i) testing::PaintBar(plane, i, BarRow(p.state.trace[i], p.state.sweep.bias, p.state.plot));
  return plane;
}

std::string Padded(std::string row) {
  row.resize(kTextColumns, ' ');
  return row;
}

void ExpectPanel(const Program& p, const Screen& screen, const Text& tag) {
  const SweepSettings& s = p.state.sweep;
  EXPECT_EQ(screen.RowText(1), Padded("              Digital   Spectrum  Analyzer   for NEC PC-9800 Series"));
  EXPECT_EQ(screen.RowText(2).substr(14, 14), "Nstep= 2      ");
  EXPECT_EQ(s.stepMHz, 0.05f);
  EXPECT_EQ(screen.RowText(2).substr(28, 14), "Zstep= 0.0500 ");
  EXPECT_EQ(screen.RowText(2).substr(42), Padded("Times= 2000   Zspan= 100").substr(0, 38));
  EXPECT_EQ(screen.RowText(3).substr(0, 56), "              Bias = 400    ATTuv= 10     ATTcs= 20     ");
  EXPECT_EQ(screen.RowText(3).substr(56), Padded("Zstart=" + SingleToText(s.pllStartWord * 0.025f)).substr(0, 24));
  EXPECT_EQ(screen.RowText(24),
            Padded("             (- 40)      (- 20)        ( 0 )       (+ 20)      (+ 40)"));
  // " 450", " 500", " 550": four characters each, written from two columns left of the centre.
  std::string row25(80, ' ');
  row25.replace(8, 3, "450").replace(40, 3, "500").replace(71, 3, "550");
  EXPECT_EQ(screen.RowText(25), row25);
  EXPECT_EQ(screen.RowText(23).substr(73, 6), tag);
}

// The screenshot of a whole sweep is written, into a folder of the test's own.
void ExpectPicture(const Screen& screen) {
  testing::TempFolder folder;
  WriteScreenshotPng(screen, folder.path() / "screen.png");
  EXPECT_EQ(folder.Read("screen.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(SweepScreens, BatchSweepOfTwoCarriers) {
  Analyzer a;
  ASSERT_EQ(a.p.state.sweep.sweepMode, SweepMode::Batch);
  a.Plan();
  testing::SweepBatchOver(a.Run());
  EXPECT_EQ(a.unit().checker().Total(), 0) << a.unit().checker().Summary();
  ExpectPlane(a.screen(), ExpectedPlane(a.p, false));
  ExpectPanel(a.p, a.screen(), "[一括]"_sj);
  // The carrier of -30 dBm at 520 MHz stands at column 350, up to about the row of -30 dB.
  EXPECT_NEAR(BarRow(a.p.state.trace[350], a.p.state.sweep.bias, a.p.state.plot), 170, 2);
  EXPECT_EQ(a.screen().Pixel(430, BarRow(a.p.state.trace[350], a.p.state.sweep.bias, a.p.state.plot)), 7);
  ExpectPicture(a.screen());
}

TEST(SweepScreens, SequentialSweepAfterABatchSweep) {
  Analyzer a;
  a.Plan();
  testing::SweepBatchOver(a.Run());
  a.p.state.sweep.sweepMode = SweepMode::Sequential;
  a.Plan();
  testing::SweepSequentialOver(a.Run());
  EXPECT_EQ(a.unit().checker().Total(), 0) << a.unit().checker().Summary();
  ExpectPlane(a.screen(), ExpectedPlane(a.p, true));
  ExpectPanel(a.p, a.screen(), "[順次]"_sj);
  EXPECT_NEAR(BarRow(a.p.state.trace[100], a.p.state.sweep.bias, a.p.state.plot), 290, 2);  // the -60 dBm carrier at 470 MHz
  ExpectPicture(a.screen());
}

}  // namespace
}  // namespace dsa98
