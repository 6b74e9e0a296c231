// The host layer's pictures, checked against what they must show and not against the drawing
// code: a trace at a known level lies on the row that the plot box and 10 dB a division give, a
// marker points at it, and the text of the help, the readout and the waterfall reads back, cell
// by cell against the font ROM, as the words they must say.
#include "host/host_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "render/font_rom.h"
#include "runtime/text.h"

namespace dsa98 {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0};
constexpr int kScreenBottom = 400;  // the strip starts here
constexpr int kStripBottom = kScreenBottom + 6 * 16;  // six rows of text

// The plot box of the analyzer, written out: 500 x 320 pixels from (80, 50), 40 rows a division.
PlotGeometry PlotBox() {
  PlotGeometry plot;
  plot.plotLeft = 80;
  plot.plotTop = 50;
  plot.plotRight = 580;
  plot.plotBottom = 370;
  plot.plotHeight = 320;
  return plot;
}

HostView ViewOfASweep() {
  HostView view;
  view.haveSweep = true;
  view.plot = PlotBox();
  view.firstBarColumn = 1;
  return view;
}

LevelTrace Flat(double db) {
  LevelTrace trace;
  trace.fill(db);
  return trace;
}

RgbImage Filled(int height, Rgb colour) {
  RgbImage picture(kPixelWidth, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < kPixelWidth; ++x) picture.Put(x, y, colour);
  return picture;
}

// The character of the 8 x 16 cell at (x, y): the printable ASCII whose glyph lights exactly
// the pixels that differ from the background; '?' when none does.
char CellText(const RgbImage& picture, int x, int y, Rgb background) {
  HalfGlyphRows lit{};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c)
      if (picture.At(x + c, y + r) != background) lit[r] = static_cast<uint8_t>(lit[r] | 0x80 >> c);
  for (int code = 0x20; code < 0x7F; ++code)
    if (HalfGlyph(static_cast<uint8_t>(code)) == lit) return static_cast<char>(code);
  return '?';
}

std::string TextAt(const RgbImage& picture, int x, int y, int cells, Rgb background) {
  std::string text;
  for (int k = 0; k < cells; ++k) text += CellText(picture, x + 8 * k, y, background);
  return text;
}

std::string Padded(std::string text, std::size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

// ---- Traces ----

struct RowCase {
  const char* name;
  double db;
  int row;  // 50 + (0 - db) x 4 rows a dB, held inside 50..370
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name << " (" << c.db << " dB, row " << c.row << ")"; }

class HostTraceRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(HostTraceRowTest, AFlatTraceLiesOnItsLevelsRow) {
  const RowCase& c = GetParam();
  HostView view = ViewOfASweep();
  view.maxHold = Flat(c.db);
  RgbImage picture(kPixelWidth, kPixelHeight);
  DrawHostOverlay(view, picture);
  for (int column : {1, 137, 500}) {
    const int x = 80 + column;
    EXPECT_EQ(picture.At(x, c.row), RgbOf(HostColour::MaxHold)) << "column " << column;
    if (c.row > 50) {
      EXPECT_EQ(picture.At(x, c.row - 1), kBlack) << "column " << column;
    }
    if (c.row < 370) {
      EXPECT_EQ(picture.At(x, c.row + 1), kBlack) << "column " << column;
    }
  }
  EXPECT_EQ(picture.At(80, c.row), kBlack) << "column 0 has no bar in batch drawing";
  EXPECT_EQ(picture.At(581, c.row), kBlack) << "nothing right of the plot";
}

INSTANTIATE_TEST_SUITE_P(Levels, HostTraceRowTest,
                         ::testing::Values(RowCase{"TopLine", 0, 50}, RowCase{"Minus10", -10, 90},
                                           RowCase{"Minus37_5", -37.5, 200}, RowCase{"Minus62_3", -62.3, 299},
                                           RowCase{"BottomEdge", -80, 370}, RowCase{"AboveIsHeldOnTop", 12, 50},
                                           RowCase{"BelowIsHeldAtTheBottom", -95, 370}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostTracePictureTest, AStepIsJoinedInItsColumnAndAGapLeavesTheColumnsEmpty) {
  HostView view = ViewOfASweep();
  LevelTrace stepped = Flat(-20);  // row 130
  for (int i = 250; i < kColumns; ++i) stepped[i] = -45;  // row 230
  view.average = stepped;
  LevelTrace reference = Flat(-70);  // row 330
  for (int i = 300; i <= 310; ++i) reference[i] = std::numeric_limits<double>::quiet_NaN();
  view.reference = reference;
  RgbImage picture(kPixelWidth, kPixelHeight);
  DrawHostOverlay(view, picture);

  for (int y = 130; y <= 230; ++y) EXPECT_EQ(picture.At(330, y), RgbOf(HostColour::Average)) << y;
  EXPECT_EQ(picture.At(329, 180), kBlack);
  EXPECT_EQ(picture.At(331, 180), kBlack);
  EXPECT_EQ(picture.At(329, 130), RgbOf(HostColour::Average));
  EXPECT_EQ(picture.At(331, 230), RgbOf(HostColour::Average));
  for (int column = 300; column <= 310; ++column) EXPECT_EQ(picture.At(80 + column, 330), kBlack) << column;
  EXPECT_EQ(picture.At(80 + 299, 330), RgbOf(HostColour::ReferenceTrace));
  EXPECT_EQ(picture.At(80 + 311, 330), RgbOf(HostColour::ReferenceTrace));
}

TEST(HostTracePictureTest, NothingIsDrawnWhileTheLayerIsHiddenOrBeforeASweep) {
  HostView view = ViewOfASweep();
  view.maxHold = Flat(-40);
  view.peak = MarkerReading{250, 500.0, Level{-40, ScalePlace::On}};
  for (bool hidden : {true, false}) {
    HostView shown = view;
    shown.layerShown = !hidden;
    shown.haveSweep = hidden;
    RgbImage picture(kPixelWidth, kPixelHeight);
    DrawHostOverlay(shown, picture);
    for (uint8_t byte : picture.bytes()) ASSERT_EQ(byte, 0);
  }
}

// ---- Markers ----

// The marker's triangle points down at the top of the column's bar, one row above it, six rows
// high, outlined in black; its letter stands above it. At the top of the plot it is held low
// enough for the letter to stay inside the screen.
TEST(HostMarkerPictureTest, TheTriangleTouchesTheBarAndTheLetterStandsAboveIt) {
  struct Case {
    double db;
    int tip;  // the bar's top row: 50 + 4 x (0 - db), at least 72
  };
  for (const Case& c : {Case{-30, 170}, Case{-80, 370}, Case{0, 72}, Case{10, 72}}) {
    SCOPED_TRACE(c.db);
    HostView view = ViewOfASweep();
    view.peak = MarkerReading{250, 500.0, Level{c.db, ScalePlace::On}};
    RgbImage picture = Filled(kPixelHeight, kWhite);
    DrawHostOverlay(view, picture);
    const int x = 80 + 250;
    EXPECT_EQ(picture.At(x, c.tip), kWhite) << "the bar's own top is left to be seen";
    for (int h = 0; h < 6; ++h) {
      const int y = c.tip - 1 - h;
      EXPECT_EQ(picture.At(x - h, y), RgbOf(HostColour::Peak)) << h;
      EXPECT_EQ(picture.At(x + h, y), RgbOf(HostColour::Peak)) << h;
      EXPECT_EQ(picture.At(x - h - 1, y), kBlack) << h;
      EXPECT_EQ(picture.At(x + h + 1, y), kBlack) << h;
      EXPECT_EQ(picture.At(x - h - 2, y), kWhite) << h;
    }
    EXPECT_EQ(picture.At(x, c.tip - 7), kWhite);
    // The letter's cell: 8 x 16 pixels centred on the column, from 23 rows above the tip, on black.
    const int top = c.tip - 23;
    const HalfGlyphRows& p = HalfGlyph('P');
    for (int r = 0; r < 16; ++r)
      for (int k = 0; k < 8; ++k)
        ASSERT_EQ(picture.At(x - 4 + k, top + r), (p[r] & 0x80 >> k) ? RgbOf(HostColour::Peak) : kBlack) << r << "," << k;
  }
}

// ---- Help ----

TEST(HostHelpPictureTest, TheHelpCoversTheScreenAndReadsAsItsLines) {
  HostView view = ViewOfASweep();
  view.helpShown = true;
  view.maxHold = Flat(-40);  // under the help: not drawn
  for (int n = 0; n < 26; ++n) view.help.push_back("line " + std::to_string(n + 1));
  view.help[2] = " F1  Alt+H  this help";
  view.help[3] = "一括 batch";
  RgbImage picture = Filled(kPixelHeight, kRed);
  DrawHostOverlay(view, picture);

  const Rgb background = picture.At(639, 399);
  EXPECT_NE(background, kRed);
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x) {
      const Rgb pixel = picture.At(x, y);
      ASSERT_TRUE(pixel == background || pixel == kWhite) << x << "," << y;
    }
  EXPECT_EQ(TextAt(picture, 0, 0, 80, background), Padded("line 1"));
  EXPECT_EQ(TextAt(picture, 0, 32, 80, background), Padded(" F1  Alt+H  this help"));
  EXPECT_EQ(TextAt(picture, 32, 48, 10, background), Padded(" batch", 10));
  EXPECT_EQ(TextAt(picture, 0, 384, 80, background), Padded("line 25")) << "25 rows, the 26th left out";
  // The double-byte characters in their two cells each.
  const Text sjis = SjisFromUtf8("一括");
  for (int k = 0; k < 2; ++k) {
    const auto code = static_cast<uint16_t>(static_cast<uint8_t>(sjis[2 * k]) << 8 | static_cast<uint8_t>(sjis[2 * k + 1]));
    const FullGlyphRows& glyph = FullGlyph(code);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        ASSERT_EQ(picture.At(16 * k + c, 48 + r), (glyph[r] & 0x8000 >> c) ? kWhite : background) << k << ":" << r << "," << c;
  }
}

// ---- The readout strip ----

// The readout's lines read back from the strip, each name in its colour; the lines left out for
// want of rows are the least important ones (the traces and the CSV's name).
TEST(HostStripPictureTest, TheReadoutReadsBackAsItsLinesAndNamesInTheirColours) {
  HostView view = ViewOfASweep();
  view.peak = MarkerReading{250, 433.0, Level{-30.1, ScalePlace::On}};
  view.markers = {ShownMarker{0, MarkerReading{250, 433.0, Level{-30.1}}, true, -183.0, 15.1},
                  ShownMarker{std::nullopt, MarkerReading{100, 250.0, Level{-45.2}}, false, std::nullopt, std::nullopt}};
  view.sweepFacts.count = 12;
  view.sweepFacts.seconds = 1.38;
  view.sweepFacts.stepKHz = 50;
  view.sweepFacts.samplesPerColumn = 4;
  RgbImage picture(kPixelWidth, HostPictureHeight(false));
  ASSERT_EQ(picture.height(), kStripBottom);
  DrawHostStrip(view, nullptr, picture);

  const Rgb background = picture.At(0, kScreenBottom);
  auto line = [&](int n) { return TextAt(picture, 0, kScreenBottom + 16 * n, 80, background); };
  EXPECT_EQ(line(0), Padded("Peak  433.000 MHz   -30.1 dBm", 46) + "Scale: top line 0.0 dBm, 10 dB/div");
  EXPECT_EQ(line(1), Padded("Mkr  Frequency       Level                   Delta to R"));
  EXPECT_EQ(line(2), Padded("M1*   433.000 MHz   -30.1 dBm               -183.000 MHz  +15.1 dB"));
  EXPECT_EQ(line(3), Padded("R     250.000 MHz   -45.2 dBm              fixed"));
  EXPECT_EQ(line(4), Padded("Sweep 12  1.38 s  step 50 kHz  4 samples/column"));
  EXPECT_EQ(line(5), Padded("Traces: none (F2 max, F3 min, F4 average, F5 reference)", 72) + " F1 help");


  // The lit pixels of a cell, and whether they all have the one colour.
  auto inkOf = [&](int cell, int row) {
    std::vector<Rgb> ink;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c)
        if (const Rgb pixel = picture.At(8 * cell + c, kScreenBottom + 16 * row + r); pixel != background)
          ink.push_back(pixel);
    return ink;
  };
  for (int cell = 0; cell < 4; ++cell)
    for (const Rgb& pixel : inkOf(cell, 0)) ASSERT_EQ(pixel, RgbOf(HostColour::Peak)) << "Peak, cell " << cell;
  for (int cell = 0; cell < 2; ++cell)
    for (const Rgb& pixel : inkOf(cell, 2)) ASSERT_EQ(pixel, RgbOf(HostColour::Marker1)) << "M1, cell " << cell;
  for (const Rgb& pixel : inkOf(0, 3)) ASSERT_EQ(pixel, RgbOf(HostColour::ReferenceMarker)) << "R";
  const Rgb text = inkOf(46, 0).at(0);  // the S of Scale
  EXPECT_NE(text, RgbOf(HostColour::Peak));
  for (int cell : {9, 16, 46, 55})
    for (const Rgb& pixel : inkOf(cell, 0)) ASSERT_EQ(pixel, text) << "cell " << cell;
  // The screen above the strip is not touched.
  for (int y = 0; y < kScreenBottom; y += 7)
    for (int x = 0; x < kPixelWidth; x += 5) ASSERT_EQ(picture.At(x, y), kBlack) << x << "," << y;

  // Without R a row is free for the CSV's line.
  view.markers.pop_back();
  DrawHostStrip(view, nullptr, picture);
  EXPECT_EQ(line(3), Padded("Sweep 12  1.38 s  step 50 kHz  4 samples/column"));
  EXPECT_EQ(line(5), Padded("CSV: none (--csv FILE; F8 snapshot)"));
}

// Names of markers side by side each keep a box of their own; the letters stand in their boxes,
// on black over whatever triangle lies there.
TEST(HostMarkerPictureTest, LabelsNeverOverlap) {
  HostView view = ViewOfASweep();
  view.peak = MarkerReading{250, 500.0, Level{-30}};
  view.markers = {ShownMarker{0, MarkerReading{250, 500.0, Level{-30}}, true, {}, {}},
                  ShownMarker{1, MarkerReading{252, 500.4, Level{-31}}, false, {}, {}},
                  ShownMarker{2, MarkerReading{256, 501.2, Level{-30}}, false, {}, {}},
                  ShownMarker{3, MarkerReading{400, 530.0, Level{5}}, false, {}, {}},
                  ShownMarker{std::nullopt, MarkerReading{248, 499.6, Level{-29}}, false, {}, {}}};
  const std::vector<MarkerLabel> labels = MarkerLabels(view);
  ASSERT_EQ(labels.size(), 6u);
  for (std::size_t a = 0; a < labels.size(); ++a) {
    EXPECT_GE(labels[a].y, 0) << labels[a].text;
    EXPECT_LE(labels[a].y + labels[a].height, kPixelHeight) << labels[a].text;
    for (std::size_t b = a + 1; b < labels.size(); ++b) {
      const bool apart = labels[a].x + labels[a].width <= labels[b].x || labels[b].x + labels[b].width <= labels[a].x ||
                         labels[a].y + labels[a].height <= labels[b].y || labels[b].y + labels[b].height <= labels[a].y;
      EXPECT_TRUE(apart) << labels[a].text << " and " << labels[b].text;
    }
  }
  RgbImage picture(kPixelWidth, kPixelHeight);
  DrawHostOverlay(view, picture);
  for (const MarkerLabel& label : labels)
    EXPECT_EQ(TextAt(picture, label.x, label.y, 1, kBlack), label.text) << label.text;
}

TEST(HostStripPictureTest, APictureOfAnotherSizeIsRefused) {
  RgbImage tooShort(kPixelWidth, kPixelHeight);
  EXPECT_THROW(DrawHostStrip(ViewOfASweep(), nullptr, tooShort), std::logic_error);
  HostView withWaterfall = ViewOfASweep();
  withWaterfall.waterfall = true;
  RgbImage withoutRoom(kPixelWidth, HostPictureHeight(false));
  EXPECT_THROW(DrawHostStrip(withWaterfall, nullptr, withoutRoom), std::logic_error);
}

// ---- The waterfall ----

// Below the strip, a row a sweep, the newest on top, each column under its column of the plot:
// 255 (0 dB) is white, 1 (-80 dB) dark blue, 0 (no level) black; the scale beside it runs from
// 0 dB at the top to -80 dB at the bottom.
TEST(HostWaterfallPictureTest, RowsLieUnderThePlotNewestOnTopInTheScalesColours) {
  constexpr Rgb kDarkBlue{0, 0, 64};
  HostView view = ViewOfASweep();
  view.waterfall = true;
  WaterfallRow newest, older;
  newest.fill(255);
  newest[100] = 0;
  older.fill(1);
  view.waterfallRows = {newest, older};
  RgbImage picture(kPixelWidth, HostPictureHeight(true));
  ASSERT_EQ(picture.height(), kStripBottom + 64);
  DrawHostStrip(view, nullptr, picture);

  const int top = kStripBottom;
  EXPECT_EQ(picture.At(80, top), kWhite);
  EXPECT_EQ(picture.At(80 + 500, top), kWhite);
  EXPECT_EQ(picture.At(80 + 100, top), kBlack);
  EXPECT_EQ(picture.At(80 + 7, top + 1), kDarkBlue);
  EXPECT_EQ(picture.At(80 + 7, top + 2), kBlack) << "no third sweep yet";
  EXPECT_EQ(picture.At(79, top + 1), kBlack) << "left of the plot";
  EXPECT_EQ(picture.At(581, top + 1), kBlack) << "right of the plot";
  EXPECT_EQ(picture.At(603, top), kWhite) << "the scale: 0 dB";
  EXPECT_EQ(picture.At(603, top + 63), kDarkBlue) << "the scale: -80 dB";
  EXPECT_EQ(TextAt(picture, 0, top, 6, kBlack), "Water ");
  EXPECT_EQ(TextAt(picture, 0, top + 48, 6, kBlack), "on top");
  EXPECT_EQ(TextAt(picture, 610, top, 1, kBlack), "0");
  EXPECT_EQ(TextAt(picture, 610, top + 48, 3, kBlack), "-80");
}

}  // namespace
}  // namespace dsa98
