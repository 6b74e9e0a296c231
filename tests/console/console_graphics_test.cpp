// The pixel plane: clearing against the clip rectangle, clipped lines and boxes, colour numbers.
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "console_fixture.h"

namespace dsa98::testing {
namespace {

class PixelPlane : public ConsoleTest {
 protected:
  // The pixels that are not 0, as (x, y).
  std::set<std::pair<int, int>> Lit() const {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < kPixelHeight; ++y)
      for (int x = 0; x < kPixelWidth; ++x)
        if (screen().Pixel(x, y) != 0) lit.insert({x, y});
    return lit;
  }
  // Both corners belong to the clip, so it spans 501 columns by 321 rows.
  void PlotClip() { console.SetClip(80, 50, 580, 370); }
  // The fill obeys the clip like any other box, so tests call this before PlotClip to colour the
  // whole plane.
  void FillPlane(int16_t colour) { console.DrawLine(0, 0, 639, 399, colour, LineKind::FilledBox); }
};

TEST_F(PixelPlane, ClearWithoutClipBlanksEverythingAndHomesTheCursor) {
  FillPlane(7);
  console.MoveCursor(25, 1);
  console.WriteText("row 25", TextEnd::Stay);
  console.MoveCursor(3, 10);
  console.WriteText("row 3", TextEnd::Stay);
  PlotClip();
  // A clip that was set and then dropped must leave no trace: the clear below has to reach the
  // whole plane and row 25, which a clear under a clip spares.
  console.ResetClip();
  console.ClearScreen();
  EXPECT_TRUE(Lit().empty());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(Cursor(), (std::pair{1, 1}));
}

TEST_F(PixelPlane, ClearWithClipWipesOnlyTheRectangleAndRows1To24) {
  FillPlane(7);
  console.MoveCursor(25, 1);
  console.WriteText("row 25", TextEnd::Stay);
  console.MoveCursor(24, 3);
  console.WriteText("row 24", TextEnd::Stay);
  PlotClip();
  console.ClearScreen();
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x) {
      const bool inside = x >= 80 && x <= 580 && y >= 50 && y <= 370;
      ASSERT_EQ(screen().Pixel(x, y), inside ? 0 : 7) << x << "," << y;
    }
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "row 25");
  // The cursor stays where the text left it: six characters from column 3 end at column 8, so it
  // stands at 9.
  EXPECT_EQ(Cursor(), (std::pair{24, 9}));
}

TEST_F(PixelPlane, VerticalSegmentIsClippedToTheRectangle) {
  PlotClip();
  // Rows 40 to 49 lie above the clip's top edge, which leaves the 11 pixels from row 50 to row 60.
  console.DrawLine(100, 40, 100, 60, 2, LineKind::Segment);
  std::set<std::pair<int, int>> expected;
  for (int y = 50; y <= 60; ++y) expected.insert({100, y});
  EXPECT_EQ(Lit(), expected);
  EXPECT_EQ(screen().Pixel(100, 55), 2);
}

// A run of vertical segments in one operation sets the pixels that a DrawLine of each sets, and
// no other: inside and across the clip, upward and downward, beyond the plane's edges, with
// columns left and right of the clip, and without a clip.
TEST_F(PixelPlane, VerticalSegmentsSetThePixelsOfTheirLines) {
  struct Case {
    const char* what;
    int16_t firstX, fromY;
    bool clip;
  };
  // A fixed seed gives the same ends on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const Case& c : {Case{"the bars of the plot", 81, 367, true}, Case{"across the clip's sides", 40, 200, true},
                        Case{"from the top edge, no clip", 300, 0, false}, Case{"left of the plane", -700, 100, true},
                        Case{"right of the clip", 590, 100, true}}) {
    // With 600 columns a run starting at 81 reaches 680, past both the clip's right side at 580
    // and the plane's last column, 639. The run from -700 ends at -101 and never touches the
    // plane.
    std::vector<int16_t> toY(600);
    // The ends range from -60 to 459, so segments go both ways from fromY and overshoot the plane
    // at its top and bottom.
    for (int16_t& y : toY) y = static_cast<int16_t>(static_cast<int>(random() % 520) - 60);
    // Reset comes first because the clip of the previous pass would otherwise limit the fill. The
    // coloured ground and the diagonal make a pixel that is wrongly changed, or wrongly left
    // alone, show up in the comparison.
    auto start = [&] {
      console.Reset();
      FillPlane(1);
      console.DrawLine(0, 0, 639, 399, 3, LineKind::Segment);
      if (c.clip) PlotClip();
    };
    start();
    for (std::size_t k = 0; k < toY.size(); ++k) {
      const auto x = static_cast<int16_t>(c.firstX + static_cast<int>(k));
      console.DrawLine(x, c.fromY, x, toY[k], 6, LineKind::Segment);
    }
    // Taken before start() redraws the plane for the second way of drawing.
    const auto expected = screen().pixels;
    start();
    console.DrawVerticalSegments(c.firstX, c.fromY, toY, 6);
    // Comparing inside EXPECT_TRUE keeps a failure from printing every pixel of both planes.
    EXPECT_TRUE(screen().pixels == expected) << c.what;
  }
  console.DrawVerticalSegments(100, 100, {}, 6);  // none at all
}

TEST_F(PixelPlane, FilledBoxOfOneColumnIsAVerticalLineWithBothEnds) {
  // The box is given bottom end first, so the order of the two rows must not matter.
  console.DrawLine(200, 300, 200, 100, 2, LineKind::FilledBox);
  std::set<std::pair<int, int>> expected;
  for (int y = 100; y <= 300; ++y) expected.insert({200, y});
  EXPECT_EQ(Lit(), expected);
}

TEST_F(PixelPlane, BoxDrawsTheFourSidesOnly) {
  // The box is 4 by 3 pixels: ten are lit, and only (11,21) and (12,21) inside it stay dark.
  console.DrawLine(10, 20, 13, 22, -1, LineKind::Box);
  std::set<std::pair<int, int>> expected;
  for (int x = 10; x <= 13; ++x) expected.insert({x, 20}), expected.insert({x, 22});
  expected.insert({10, 21});
  expected.insert({13, 21});
  EXPECT_EQ(Lit(), expected);
}

TEST_F(PixelPlane, DiagonalSegmentHasBothEndsAndOnePixelPerColumn) {
  console.DrawLine(10, 10, 20, 14, 7, LineKind::Segment);
  auto lit = Lit();
  // Columns 10 to 20 make 11 pixels, although the line crosses only five rows.
  EXPECT_EQ(lit.size(), 11u);
  EXPECT_TRUE(lit.count({10, 10}));
  EXPECT_TRUE(lit.count({20, 14}));
  // No clip is set, so this wipes the whole plane and the count for the reversed line starts from
  // nothing.
  console.ClearScreen();
  console.DrawLine(20, 14, 10, 10, 7, LineKind::Segment);
  EXPECT_EQ(Lit().size(), 11u);
}

TEST_F(PixelPlane, LinesFarOutsideThePlaneAreSkipped) {
  // The two ends are 65535 apart on each axis, more than an int16_t can hold. The line has x equal
  // to y, so it crosses the plane from (0,0) to (399,399), which gives the 400 pixels counted
  // below.
  console.DrawLine(-32768, -32768, 32767, 32767, 7, LineKind::Segment);
  console.DrawLine(-5, 700, 900, 700, 7, LineKind::Segment);
  // All four sides of this box lie off the plane, although its inside covers it.
  console.DrawLine(-100, -100, 1000, 1000, 7, LineKind::Box);
  console.SetPixel(640, 0, 7);
  console.SetPixel(-1, 10, 7);
  EXPECT_EQ(Lit().size(), 400u);  // the diagonal's part on the plane, nothing else
}

TEST_F(PixelPlane, SetPixelHonoursTheClip) {
  PlotClip();
  // Each corner of the clip is tried together with its neighbour one column outside, so a bound
  // that is off by one shows at once.
  console.SetPixel(79, 60, 7);
  console.SetPixel(80, 50, 7);
  console.SetPixel(580, 370, 7);
  console.SetPixel(581, 370, 7);
  EXPECT_EQ(Lit(), (std::set<std::pair<int, int>>{{80, 50}, {580, 370}}));
}

TEST_F(PixelPlane, ColourNumbersAreTakenModulo8AndMinusOneIsTheForeground) {
  struct Case {
    int16_t colour;
    uint8_t stored;
  };
  console.SetForeground(7);
  // Negative numbers wrap upward, so -3 is stored as 5 and -8 as 0. While the foreground is 7, -1
  // gives 7 under either reading.
  for (Case c : {Case{0, 0}, Case{2, 2}, Case{7, 7}, Case{8, 0}, Case{10, 2}, Case{-1, 7}, Case{-3, 5}, Case{-8, 0}}) {
    console.SetPixel(5, 5, c.colour);
    EXPECT_EQ(screen().Pixel(5, 5), c.stored) << c.colour;
  }
  // This tells the two readings of -1 apart: modulo 8 it would be 7, but the foreground 10 is
  // itself reduced to 2, and 2 is what must be stored.
  console.SetForeground(10);
  console.DrawLine(0, 0, 3, 0, -1, LineKind::Segment);
  EXPECT_EQ(screen().Pixel(3, 0), 2);
}

TEST_F(PixelPlane, SetClipOutsideThePlaneOrInvertedIsFatalError5) {
  struct Rect {
    int16_t x1, y1, x2, y2;
  };
  // The first three each pass one edge of the plane by a single pixel. The fourth has x1 equal to
  // x2, so a clip of no width is refused as well as an inverted one.
  for (Rect r : {Rect{-1, 0, 10, 10}, Rect{0, 0, 640, 10}, Rect{0, 0, 10, 400}, Rect{10, 0, 10, 10}, Rect{0, 20, 10, 5}}) {
    try {
      console.SetClip(r.x1, r.y1, r.x2, r.y2);
      ADD_FAILURE() << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    } catch (const FatalErrorSignal& error) {
      EXPECT_EQ(error.code, FatalCode::BadArgument);
    }
  }
  // A refused call must not leave a clip switched on.
  EXPECT_FALSE(screen().clipActive);
}

// Every pixel of the rectangle that lies inside the clip, whichever corner comes first: wide
// boxes, boxes one column wide or one row high, across each edge of the clip and beyond it.
TEST_F(PixelPlane, FilledBoxSetsTheRectangleInsideTheClip) {
  struct Box {
    int16_t x1, y1, x2, y2;
  };
  // For example, the box from (575,365) to (600,390) keeps columns 575 to 580 and rows 365 to 370,
  // 36 pixels. Those wholly outside, such as the one at column 581, must light nothing.
  for (Box b : {Box{100, 60, 200, 90}, Box{200, 90, 100, 60}, Box{60, 40, 90, 380}, Box{575, 365, 600, 390},
                Box{130, 30, 130, 400}, Box{580, 50, 580, 370}, Box{581, 60, 581, 100}, Box{79, 60, 79, 100},
                Box{90, 371, 300, 371}, Box{-500, -500, 1000, 1000}, Box{0, 0, 70, 40}}) {
    // The clip of the previous box is still set here; a clear under it would wipe only its inside
    // and could leave stray pixels beyond it.
    console.ResetClip();
    console.ClearScreen();
    PlotClip();
    console.DrawLine(b.x1, b.y1, b.x2, b.y2, 2, LineKind::FilledBox);
    std::set<std::pair<int, int>> expected;
    // The braces widen the int16_t results to int, since std::max and std::min need both arguments
    // of one type.
    for (int x = std::max(80, int{std::min(b.x1, b.x2)}); x <= std::min(580, int{std::max(b.x1, b.x2)}); ++x)
      for (int y = std::max(50, int{std::min(b.y1, b.y2)}); y <= std::min(370, int{std::max(b.y1, b.y2)}); ++y)
        expected.insert({x, y});
    EXPECT_EQ(Lit(), expected) << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2;
  }
}

TEST_F(PixelPlane, ResetReturnsToTheStartUpState) {
  FillPlane(2);
  console.SetForeground(2);
  PlotClip();
  console.WriteText("text", TextEnd::LineEnd);
  console.Reset();
  EXPECT_TRUE(Lit().empty());
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Cursor(), (std::pair{1, 1}));
  EXPECT_EQ(screen().foreground, 7);
  EXPECT_FALSE(screen().clipActive);
  // The stored rectangle must go back to its default too, not just be switched off.
  EXPECT_EQ(screen().clipRect, ClipRect{});
}

}  // namespace
}  // namespace dsa98::testing
