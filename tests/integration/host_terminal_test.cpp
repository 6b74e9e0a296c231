// The host layer in the terminal: the level labels as text where the braille dots of their glyphs
// were, the markers' letters, the help over the screen and the readout below it.
#include "platform/frontend/terminal/host_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "display/graticule.h"
#include "support/program_rig.h"

namespace dsa98 {
namespace {

// The text a terminal shows for the bytes: the escape sequences taken out.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      out += bytes[i];
      continue;
    }
    ++i;  // '['
    while (i + 1 < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i + 1]))) ++i;
    ++i;
  }
  return out;
}

// The characters of a shown row, one a cell (every character here takes one).
std::vector<std::string> Cells(const std::string& shown) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < shown.size();) {
    const auto lead = static_cast<unsigned char>(shown[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    cells.push_back(shown.substr(i, length));
    i += length;
  }
  return cells;
}

class HostTerminalTest : public ::testing::Test {
 protected:
  HostTerminalTest() {
    InitDisplayTables(rig.program.state.plot, rig.program.state.glyphRows);
    DrawGraticule(rig.console, rig.program.state.plot, rig.program.state.glyphRows);
  }
  const Screen& screen() const { return rig.console.screen(); }
  std::string Row(const HostView& view, int row) { return Shown(ComposeHostTerminalRow(screen(), view, row)); }
  std::string CellAt(const HostView& view, int row, int column) { return Cells(Row(view, row)).at(column - 1); }

  testing::ProgramRig rig;
};

TEST_F(HostTerminalTest, TheLevelLabelsReadAsText) {
  const HostView view;
  // Label i stands on the line at y = 50 + 40 i; the text row holding most of it.
  const struct {
    int row;
    const char* text;
  } labels[] = {{4, "  0dB"}, {6, "-10dB"}, {9, "-20dB"}, {11, "-30dB"}, {14, "-40dB"},
                {16, "-50dB"}, {19, "-60dB"}, {21, "-70dB"}, {24, "-80dB"}};
  for (const auto& label : labels) EXPECT_EQ(Row(view, label.row).substr(5, 5), label.text) << "row " << label.row;
  // The rows they only touch show blanks there, where the plain terminal shows braille dots.
  EXPECT_EQ(Row(view, 3).substr(5, 5), "     ");
  EXPECT_NE(Shown(ComposeTerminalRow(screen(), 3)).substr(5, 5), "     ");
  EXPECT_NE(Shown(ComposeTerminalRow(screen(), 4)).find("\xE2\xA0"), std::string::npos) << "braille without the layer";
}

TEST_F(HostTerminalTest, TextOverTheLabelsStaysText) {
  rig.console.ResetClip();
  rig.console.MoveCursor(4, 1);
  rig.console.WriteText("Center MHz ? 500", TextEnd::Stay);
  EXPECT_EQ(CellAt(HostView{}, 4, 6), "r");
  EXPECT_EQ(Row(HostView{}, 4).find("dB"), std::string::npos);
}

TEST_F(HostTerminalTest, MarkersAboveTheirBarsAndTheHelpOverTheScreen) {
  HostView view;
  view.haveSweep = true;
  view.plot = AnalyzerPlot();
  view.peak = MarkerReading{200, 480.0, Level{-30, ScalePlace::On}};  // x 280, row 170: text row 11
  view.markers = {ShownMarker{1, MarkerReading{400, 520.0, Level{-60}}, true, {}, {}},  // x 480, row 290: text row 19
                  ShownMarker{0, MarkerReading{201, 480.2, Level{-30}}, false, {}, {}},  // the peak's cell
                  ShownMarker{std::nullopt, MarkerReading{203, 480.6, Level{-30}}, false, {}, {}}};
  EXPECT_EQ(CellAt(view, 10, 36), "P");
  EXPECT_EQ(CellAt(view, 18, 61), "2");
  EXPECT_EQ(CellAt(view, 9, 36), "1") << "above the peak's name, not over it";
  EXPECT_EQ(CellAt(view, 8, 36), "R");
  view.layerShown = false;
  EXPECT_NE(CellAt(view, 10, 36), "P");

  view.helpShown = true;
  view.help = {" dsa98 help", "", "Analyzer keys"};
  EXPECT_EQ(Row(view, 1).substr(0, 11), " dsa98 help");
  EXPECT_EQ(Row(view, 4), std::string(80, ' ')) << "the labels are covered too";
}

// The readout's lines on the rows below the screen, each row whole; with fewer rows the least
// important lines go first.
TEST_F(HostTerminalTest, TheReadoutBelowTheScreen) {
  HostView view;
  view.haveSweep = true;
  view.peak = MarkerReading{200, 433.92, Level{-30.04, ScalePlace::On}};
  std::vector<std::string> rows = ComposeReadoutRows(ReadoutOf(view, &screen()), 26, 5);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].rfind("\x1b[26;1H", 0), 0u);
  EXPECT_EQ(rows[4].rfind("\x1b[30;1H", 0), 0u);
  EXPECT_EQ(Shown(rows[0]).substr(0, 29), "Peak  433.920 MHz   -30.0 dBm");
  EXPECT_NE(Shown(rows[0]).find("Scale: top line 0.0 dBm, 10 dB/div"), std::string::npos);
  EXPECT_NE(Shown(rows[2]).find("F1 help"), std::string::npos) << Shown(rows[2]);
  EXPECT_EQ(Shown(rows[4]), "") << "a blank row after the last line";
  view.peak->level = Level{3.5, ScalePlace::Above};
  rows = ComposeReadoutRows(ReadoutOf(view, &screen()), 26, 2);
  EXPECT_NE(Shown(rows[0]).find("   3.5 dBm above scale"), std::string::npos) << Shown(rows[0]);
  EXPECT_EQ(Shown(rows[1]).rfind("Sweep 0", 0), 0u) << "the traces and the CSV lines left out";
}

}  // namespace
}  // namespace dsa98
