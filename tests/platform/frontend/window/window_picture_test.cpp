// Where the picture goes in the window, and the entry cursor.
#include "platform/frontend/window/window_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace dsa98 {
namespace {

constexpr PictureLayout kScreen{kPixelWidth, kPixelHeight};
constexpr PictureLayout kWithStrip{kPixelWidth, 464};
constexpr PictureLayout kWithStripAnyScale{kPixelWidth, 464, false, true};
constexpr PictureLayout kMonitor{kPixelWidth, kPixelHeight, true};
constexpr PictureLayout kMonitorWithStrip{kPixelWidth, 464, true};
constexpr PictureLayout kMonitorWithStripAnyScale{kPixelWidth, 464, true, true};

struct FitCase {
  const char* name;
  int width, height;
  PictureLayout layout;
  PictureRect expected;
};

class FitPictureTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, ProportionsKeptCentredBetweenBars) {
  EXPECT_EQ(FitPicture(GetParam().width, GetParam().height, GetParam().layout), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FitPictureTest,
    ::testing::Values(
        FitCase{"ExactScale2", 1280, 800, kScreen, {0, 0, 1280, 800}},
        FitCase{"WiderThanTallBarsBeside", 1920, 1080, kScreen, {320, 140, 1280, 800}},
        FitCase{"TallBarsAboveAndBelow", 700, 1000, kScreen, {30, 300, 640, 400}},
        FitCase{"JustBelowScale3StaysAt2", 1919, 1199, kScreen, {319, 199, 1280, 800}},
        FitCase{"SmallerThanTheScreenShrinks", 320, 300, kScreen, {0, 50, 320, 200}},
        FitCase{"SmallAndWide", 500, 100, kScreen, {170, 0, 160, 100}},
        // A laptop's window maximised under a panel: whole scales stay at 1, any scale fills the height.
        FitCase{"StripIn1366x740WholeScale", 1366, 740, kWithStrip, {363, 138, 640, 464}},
        FitCase{"StripIn1366x740AnyScale", 1366, 740, kWithStripAnyScale, {173, 0, 1020, 740}},
        FitCase{"StripFullScreen1920x1080WholeScale", 1920, 1080, kWithStrip, {320, 76, 1280, 928}},
        FitCase{"StripFullScreen1920x1080AnyScale", 1920, 1080, kWithStripAnyScale, {215, 0, 1489, 1080}},
        FitCase{"AnyScaleLimitedByTheWidth", 1000, 2000, kWithStripAnyScale, {0, 637, 1000, 725}},
        // The 4:3 monitor: 400 rows as tall as 480 pixels are wide.
        FitCase{"MonitorScale2", 1280, 960, kMonitor, {0, 0, 1280, 960}},
        FitCase{"MonitorJustTooLowFor2", 1280, 959, kMonitor, {320, 239, 640, 480}},
        FitCase{"MonitorWithStrip1920x1080", 1920, 1080, kMonitorWithStrip, {640, 261, 640, 557}},
        FitCase{"MonitorWithStripAnyScale", 1920, 1080, kMonitorWithStripAnyScale, {339, 0, 1241, 1080}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct ScaleCase {
  const char* name;
  int areaWidth, areaHeight;
  WindowBorders borders;
  PictureLayout layout;
  int expected;
};

class FirstScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FirstScaleTest, LargestWholeScaleWhoseWindowFitsWithItsFrame) {
  const ScaleCase& c = GetParam();
  const int scale = LargestWholeScale(c.areaWidth, c.areaHeight, c.borders, c.layout);
  EXPECT_EQ(scale, c.expected);
  if (scale > 1) {
    EXPECT_LE(c.layout.width * scale + c.borders.left + c.borders.right, c.areaWidth);
    EXPECT_LE(ShownHeight(c.layout, scale) + c.borders.top + c.borders.bottom, c.areaHeight);
  }
}

constexpr WindowBorders kOpenbox{20, 1, 5, 1};

INSTANTIATE_TEST_SUITE_P(
    Displays, FirstScaleTest,
    ::testing::Values(ScaleCase{"Laptop1366x768", 1366, 768, {}, kWithStrip, 1},
                      ScaleCase{"Laptop1366x768ScreenAlone", 1366, 768, kOpenbox, kScreen, 1},
                      ScaleCase{"FullHdWithFrame", 1920, 1080, kOpenbox, kWithStrip, 2},
                      ScaleCase{"FullHdFrameTooTallFor2", 1920, 952, kOpenbox, kWithStrip, 1},
                      ScaleCase{"FullHdWithTheWaterfall", 1920, 1080, kOpenbox, {kPixelWidth, 528}, 1},
                      ScaleCase{"FullHdMonitorAspect", 1920, 1080, {}, kMonitor, 2},
                      ScaleCase{"Uhd", 3840, 2160, kOpenbox, kWithStrip, 4},
                      ScaleCase{"NeverBelowOne", 300, 200, kOpenbox, kWithStrip, 1},
                      ScaleCase{"NeverAboveEight", 100000, 100000, {}, kScreen, kLargestScale}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ShownHeightTest, TheMonitorsRowsAreSixFifthsTall) {
  EXPECT_EQ(ShownHeight(kWithStrip, 2), 928);
  EXPECT_EQ(ShownHeight(kMonitor, 1), 480);
  EXPECT_EQ(ShownHeight(kMonitorWithStrip, 1), 557);  // 556.8
  EXPECT_EQ(ShownHeight(kMonitorWithStrip, 2), 1114);  // 1113.6
}

TEST(WindowCursorTest, BlinksAndInvertsExactlyItsCell) {
  EXPECT_TRUE(CursorLit(0));
  EXPECT_TRUE(CursorLit(kCursorBlinkMs - 1));
  EXPECT_FALSE(CursorLit(kCursorBlinkMs));
  EXPECT_TRUE(CursorLit(2 * kCursorBlinkMs));

  auto screen = std::make_unique<Screen>();
  screen->Cell(3, 10) = TextCell{'A', CellPart::Single, 7};
  RgbImage plain(kPixelWidth, kPixelHeight), cursor(kPixelWidth, kPixelHeight);
  ComposeFrame(*screen, plain.frame());
  ComposeFrame(*screen, cursor.frame());
  DrawCursor(cursor.frame(), 3, 10);
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * kPixelWidth + x) * 3;
      const bool inCell = x >= 72 && x < 80 && y >= 32 && y < 48;
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(cursor.bytes()[at + c], inCell ? 255 - plain.bytes()[at + c] : plain.bytes()[at + c]) << x << "," << y;
    }
  // A full row (column 81) has no cell to show the cursor in.
  RgbImage full = plain;
  DrawCursor(full.frame(), 3, 81);
  EXPECT_TRUE(std::ranges::equal(full.bytes(), plain.bytes()));
}

}  // namespace
}  // namespace dsa98
