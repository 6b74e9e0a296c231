// The readout as one model for every front end: lines of at most 80 columns whose parts never run
// into each other, the names in their colours, the marker table as values, and the order in which
// lines go when rows are few.
#include "host/host_readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_help.h"

namespace dsa98 {
namespace {

HostView ASweep() {
  HostView view;
  view.haveSweep = true;
  view.plot = PlotBox();
  view.peak = MarkerReading{216, 433.9, Level{-22.06}};
  view.sweepFacts.count = 3;
  view.sweepFacts.seconds = 27.6;
  view.sweepFacts.stepKHz = 100;
  view.sweepFacts.samplesPerColumn = 20;
  return view;
}

const ReadoutLine* LineOf(const Readout& readout, ReadoutKind kind) {
  for (const ReadoutLine& line : readout.lines)
    if (line.kind == kind) return &line;
  return nullptr;
}

TEST(HostReadoutTest, ThePeakAndTheScaleAsItStands) {
  HostView view = ASweep();
  view.topLineDbm = -10;
  const Readout readout = ReadoutOf(view, nullptr);
  const ReadoutLine* peak = LineOf(readout, ReadoutKind::Peak);
  ASSERT_TRUE(peak);
  EXPECT_EQ(peak->text, "Peak  433.900 MHz   -22.1 dBm               Scale: top line -10.0 dBm, 10 dB/div");
  ASSERT_EQ(peak->spans.size(), 1u);
  EXPECT_EQ(peak->spans[0], (ReadoutSpan{0, 4, HostColour::Peak}));
  EXPECT_FALSE(LineOf(readout, ReadoutKind::Levels)) << "nothing more to say of the levels";
}

// A cut bar's words and a scale far off never run into each other: the scale then has a line of
// its own, with the offset and the warning of an attenuator not made up for.
TEST(HostReadoutTest, PartsThatDoNotFitGoToALineOfTheirOwn) {
  HostView view = ASweep();
  view.peak->level = Level{-92.31, ScalePlace::Below};
  view.topLineDbm = -8123.5;
  view.levels = LevelModel(LevelReference{400, 20, 10}, LevelCalibration{std::nullopt, 12}, PlotBox());
  view.scale.attUv = 15;
  view.scale.attCs = 20;
  view.compensated = false;
  const Readout readout = ReadoutOf(view, nullptr);
  EXPECT_EQ(LineOf(readout, ReadoutKind::Peak)->text, "Peak  433.900 MHz   -92.3 dBm below scale");
  const ReadoutLine* levels = LineOf(readout, ReadoutKind::Levels);
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->text.substr(0, 42), "Scale: top line -8123.5 dBm, 10 dB/div  of");
  EXPECT_NE(levels->text.find("offset +12.0 dB"), std::string::npos) << levels->text;
  // The warning is cut to the line's 80 columns, and coloured as one.
  EXPECT_NE(levels->text.find("uncompensated: ATTuv 15"), std::string::npos) << levels->text;
  ASSERT_EQ(levels->spans.size(), 1u);
  EXPECT_EQ(levels->spans[0].colour, HostColour::Warning);
  for (const ReadoutLine& line : readout.lines) {
    EXPECT_LE(DisplayWidth(line.text), kReadoutWidth) << line.text;
    for (const ReadoutSpan& span : line.spans) EXPECT_LE(span.column + span.length, kReadoutWidth) << line.text;
  }
}

TEST(HostReadoutTest, TheMarkerTableAsLinesAndAsValues) {
  HostView view = ASweep();
  view.markers = {ShownMarker{0, MarkerReading{216, 433.9, Level{-22.06}}, false, 0.0, 0.0},
                  ShownMarker{2, MarkerReading{223, 446.0, Level{-40.09, ScalePlace::Above}}, true, 12.1, -18.03},
                  ShownMarker{std::nullopt, MarkerReading{216, 433.9, Level{-22.06}}, false, std::nullopt, std::nullopt}};
  const Readout readout = ReadoutOf(view, nullptr);
  std::vector<std::string> table;
  for (const ReadoutLine& line : readout.lines)
    if (line.kind == ReadoutKind::MarkerHeader || line.kind == ReadoutKind::Marker) table.push_back(line.text);
  EXPECT_EQ(table, (std::vector<std::string>{
                       "Mkr  Frequency       Level                   Delta to R",
                       "M1    433.900 MHz   -22.1 dBm                 +0.000 MHz   +0.0 dB",
                       "M3*   446.000 MHz   -40.1 dBm above scale    +12.100 MHz  -18.0 dB",
                       "R     433.900 MHz   -22.1 dBm              fixed",
                   }));
  ASSERT_EQ(readout.markers.size(), 3u);
  EXPECT_EQ(readout.markers[1].name, "M3");
  EXPECT_TRUE(readout.markers[1].active);
  EXPECT_EQ(readout.markers[1].colour, HostColour::Marker3);
  EXPECT_EQ(readout.markers[1].deltaDb, -18.03);
  EXPECT_EQ(readout.markers[2].colour, HostColour::ReferenceMarker);
}

TEST(HostReadoutTest, TheSweepsFactsAndTheProgressOfALongSweep) {
  HostView view = ASweep();
  view.sweepFacts.progress = 0.25;
  view.sweepFacts.secondsLeft = 20.7;
  const Readout readout = ReadoutOf(view, nullptr);
  const ReadoutLine* sweep = LineOf(readout, ReadoutKind::Sweep);
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->text, "Sweep 3  27.6 s  step 100 kHz  20 samples/column  [#####-------------] 21 s left");
  EXPECT_EQ(DisplayWidth(sweep->text), kReadoutWidth) << "the bar takes what the line has left";
  view.sweepFacts = SweepFacts{};
  // At a prompt the layer has no sweep and no peak.
  view.haveSweep = false;
  view.peak.reset();
  view.turn = AnalyzerTurn::Prompt;
  const Readout held = ReadoutOf(view, nullptr);
  EXPECT_EQ(LineOf(held, ReadoutKind::Sweep)->text, "Sweep 0");
  EXPECT_EQ(LineOf(held, ReadoutKind::Peak)->text, "Peak (none: the analyzer asks for centre and span)");
}

// The least important lines go first: the CSV's name, the traces, the table's header, the facts.
TEST(HostReadoutTest, WithFewRowsTheLeastImportantLinesGoFirst) {
  HostView view = ASweep();
  view.entry = "Start MHz? 43_";
  view.markers = {ShownMarker{0, MarkerReading{216, 433.9, Level{-22.06}}, true, {}, {}}};
  const Readout readout = ReadoutOf(view, nullptr);
  auto kinds = [&](int rows) {
    std::vector<ReadoutKind> shown;
    for (const ReadoutLine& line : LinesForRows(readout, rows)) shown.push_back(line.kind);
    return shown;
  };
  using K = ReadoutKind;
  EXPECT_EQ(kinds(10), (std::vector<K>{K::Entry, K::Peak, K::MarkerHeader, K::Marker, K::Sweep, K::Traces, K::Status}));
  EXPECT_EQ(kinds(6), (std::vector<K>{K::Entry, K::Peak, K::MarkerHeader, K::Marker, K::Sweep, K::Traces}));
  EXPECT_EQ(kinds(4), (std::vector<K>{K::Entry, K::Peak, K::Marker, K::Sweep}));
  EXPECT_EQ(kinds(1), (std::vector<K>{K::Entry}));
  EXPECT_TRUE(kinds(0).empty());
}

}  // namespace
}  // namespace dsa98
