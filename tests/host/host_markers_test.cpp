// The searches of the markers on traces of levels (the highest bar, the next peak that stands out
// of the ripple, the next lower one), and the four markers that stay on their frequencies.
#include "host/host_markers.h"

#include <gtest/gtest.h>

#include "model/planning.h"

namespace dsa98 {
namespace {

// A floor of -70 with a ripple of 2 dB, and peaks where asked.
LevelTrace Floor() {
  LevelTrace levels;
  for (int i = 0; i < kColumns; ++i) levels[i] = -70 + (i % 3 == 0 ? 2 : 0);
  return levels;
}

TEST(HostMarkersTest, TheHighestBarFromTheFirstDrawnColumnAtTheMiddleOfAFlatTop) {
  LevelTrace levels = Floor();
  levels[0] = -5;  // column 0 has no bar in batch drawing
  for (int i = 300; i <= 304; ++i) levels[i] = -20;  // a carrier cut at the top of the scale
  levels[420] = -20;
  EXPECT_EQ(HighestColumn(levels, 1), 302) << "the middle of the first of equal tops";
  EXPECT_EQ(HighestColumn(levels, 0), 0);
  levels[304] = -21;
  EXPECT_EQ(HighestColumn(levels, 1), 301) << "of four, the left of the two in the middle";
}

TEST(HostMarkersTest, TheNextPeakEitherSideSkipsTheRipple) {
  LevelTrace levels = Floor();
  levels[100] = -30;
  levels[200] = -50;
  levels[201] = -50;
  levels[202] = -50;  // a flat top is one peak, at its middle
  levels[400] = -40;
  EXPECT_EQ(NextPeak(levels, 100, true, 1), 201);
  EXPECT_EQ(NextPeak(levels, 201, true, 1), 400);
  EXPECT_EQ(NextPeak(levels, 200, true, 1), 201) << "from inside the top, its middle lies further right";
  EXPECT_EQ(NextPeak(levels, 400, true, 1), std::nullopt);
  EXPECT_EQ(NextPeak(levels, 400, false, 1), 201);
  EXPECT_EQ(NextPeak(levels, 201, false, 1), 100);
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

TEST(HostMarkersTest, TheNextLowerPeak) {
  LevelTrace levels = Floor();
  levels[100] = -30;
  levels[200] = -50;
  levels[300] = -40;
  levels[400] = -40;
  EXPECT_EQ(NextLowerPeak(levels, -30, 1), 300) << "of equal ones, the leftmost";
  EXPECT_EQ(NextLowerPeak(levels, -40, 1), 200);
  EXPECT_EQ(NextLowerPeak(levels, -50, 1), std::nullopt) << "the ripple is no peak";
  EXPECT_EQ(NextLowerPeak(levels, 0, 1), 100);
}

// 450..550 MHz, 4 samples of 50 kHz a column, all equal but one.
SweepRecord Record(float centerMHz, float spanMHz) {
  SweepRecord record;
  record.sweep.centerMHz = centerMHz;
  record.sweep.spanRequestMHz = spanMHz;
  ChooseBand(record.sweep);
  PlanNextSweep(record.sweep);
  record.samplesPerColumn = static_cast<int16_t>(record.sweep.stepCount / kLastColumn);
  record.samples.assign(static_cast<std::size_t>(record.samplesPerColumn) * kColumns + 1, 100);
  return record;
}

// A marker put on a column takes the frequency of the column's highest sample and stays there:
// in a narrower sweep around it, it reads the column that holds that frequency; a sweep that no
// longer reaches it sends it away, and R too.
TEST(MarkerSetTest, AMarkerKeepsItsFrequencyAndGoesWhenTheSpanLeavesIt) {
  SweepRecord wide = Record(500, 100);
  wide.samples[4 * 100 + 3] = 200;  // column 100: 470.00 .. 470.15 MHz, the highest at 470.10
  MarkerSet markers;
  markers.Place(0, 100, wide);
  ASSERT_TRUE(markers.on(0));
  EXPECT_NEAR(markers.marker(0)->mhz, 470.1, 1e-9);
  markers.Place(1, 400, wide);  // 530.00 MHz
  markers.MakeReference(1, MarkerReading{400, 530.0, Level{-40}});
  EXPECT_EQ(markers.ColumnIn(0, wide), 100);

  const SweepRecord narrow = Record(475, 12.5);  // 468.75 .. 481.25 MHz, 1 sample of 25 kHz a column
  EXPECT_EQ(markers.ColumnIn(0, narrow), 54) << "470.10 MHz: 1.35 MHz from the start";
  const std::vector<std::string> gone = markers.Follow(narrow);
  EXPECT_EQ(gone, (std::vector<std::string>{"M2 530.000 MHz", "R 530.000 MHz"}));
  EXPECT_TRUE(markers.on(0));
  EXPECT_FALSE(markers.on(1));
  EXPECT_FALSE(markers.reference());
  EXPECT_TRUE(markers.Follow(narrow).empty()) << "told once";
}

// R keeps what its marker read when it was taken, whatever the marker does after.
TEST(MarkerSetTest, TheReferenceStaysFixed) {
  const SweepRecord record = Record(500, 100);
  MarkerSet markers;
  markers.Place(2, 250, record);
  markers.MakeReference(2, MarkerReading{250, 500.0, Level{-22.5}});
  markers.Place(2, 300, record);
  ASSERT_TRUE(markers.reference());
  EXPECT_DOUBLE_EQ(markers.reference()->mhz, 500.0);
  EXPECT_DOUBLE_EQ(markers.reference()->level.dbm, -22.5);
  EXPECT_EQ(markers.ReferenceColumnIn(record), 250);
  markers.MakeReference(3, MarkerReading{1, 1.0, Level{}});
  EXPECT_DOUBLE_EQ(markers.reference()->mhz, 500.0) << "M4 is off: no reference from it";
  markers.Clear();
  EXPECT_FALSE(markers.any());
}

}  // namespace
}  // namespace dsa98
