// Where the picture goes in the window, and the entry cursor.
#include "platform/frontend/window/window_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace dsa98 {
namespace {

struct FitCase {
  const char* name;
  int width, height;
  PictureRect expected;
};

class FitPictureTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, AspectKeptLetterboxedWholeScale) {
  EXPECT_EQ(FitPicture(GetParam().width, GetParam().height), GetParam().expected);
}

// The screen is 640 by 400. For 1920 by 1080 the width allows 3 and the height only 2, so the
// picture is 1280 by 800 with (1920-1280)/2 = 320 and (1080-800)/2 = 140 left over. Odd remainders
// round down: 1919 leaves 639, which gives 319. Below full size the scale may be a fraction: 500
// by 100 gives a quarter, 160 by 100.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FitPictureTest,
    ::testing::Values(FitCase{"ExactScale2", 1280, 800, {0, 0, 1280, 800}},
                      FitCase{"WiderThanTallBarsBeside", 1920, 1080, {320, 140, 1280, 800}},
                      FitCase{"TallBarsAboveAndBelow", 700, 1000, {30, 300, 640, 400}},
                      FitCase{"JustBelowScale3StaysAt2", 1919, 1199, {319, 199, 1280, 800}},
                      FitCase{"SmallerThanTheScreenShrinks", 320, 300, {0, 50, 320, 200}},
                      FitCase{"SmallAndWide", 500, 100, {170, 0, 160, 100}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// The cursor is lit for one blink interval and dark for the next, starting lit at time 0.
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
      // Pixels lie row by row, three bytes each.
      const std::size_t at = (static_cast<std::size_t>(y) * kPixelWidth + x) * 3;
      // Rows and columns count from 1 and a cell is 8 by 16 pixels: column 10 starts at 9*8 = 72
      // and row 3 at 2*16 = 32.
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
