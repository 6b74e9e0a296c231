// The searches of the markers on traces of levels: the highest bar, and the next peak that stands
// out of the ripple.
#include "host/host_markers.h"

#include <gtest/gtest.h>

namespace dsa98 {
namespace {

// A floor of -70 with a ripple of 2 dB, and peaks where asked.
LevelTrace Floor() {
  LevelTrace levels;
  for (int i = 0; i < kColumns; ++i) levels[i] = -70 + (i % 3 == 0 ? 2 : 0);
  return levels;
}

TEST(HostMarkersTest, TheHighestBarFromTheFirstDrawnColumn) {
  LevelTrace levels = Floor();
  levels[0] = -5;  // column 0 has no bar in batch drawing
  levels[300] = -20;
  levels[301] = -20;
  EXPECT_EQ(HighestColumn(levels, 1), 300) << "the leftmost of equal ones";
  EXPECT_EQ(HighestColumn(levels, 0), 0);
}

TEST(HostMarkersTest, TheNextPeakEitherSideSkipsTheRipple) {
  LevelTrace levels = Floor();
  levels[100] = -30;
  levels[200] = -50;
  levels[201] = -50;  // a flat top is one peak, at its left
  levels[400] = -40;
  EXPECT_EQ(NextPeak(levels, 100, true, 1), 200);
  EXPECT_EQ(NextPeak(levels, 200, true, 1), 400);
  EXPECT_EQ(NextPeak(levels, 400, true, 1), std::nullopt);
  EXPECT_EQ(NextPeak(levels, 400, false, 1), 200);
  EXPECT_EQ(NextPeak(levels, 200, false, 1), 100);
  EXPECT_EQ(NextPeak(levels, 100, false, 1), std::nullopt);
  // Searches from beyond the edges take the first peak from there.
  EXPECT_EQ(NextPeak(levels, -1, true, 1), 100);
  EXPECT_EQ(NextPeak(levels, kColumns, false, 1), 400);
}

TEST(HostMarkersTest, APeakMustStandOutOnBothSides) {
  LevelTrace levels = Floor();
  // A shoulder: 10 dB above the floor on its left, but only 3 dB above the dip toward a higher
  // peak on its right.
  levels[150] = -60;
  levels[151] = -63;
  levels[152] = -40;
  EXPECT_EQ(NextPeak(levels, 100, true, 1), 152);
  // At the last column nothing lies right of it.
  levels[kLastColumn] = -30;
  EXPECT_EQ(NextPeak(levels, 152, true, 1), kLastColumn);
}

}  // namespace
}  // namespace dsa98
