// The host layer on its own: the help that shows and goes, the view its readers share, the changes
// it tells, the waterfall.
#include "host/host_layer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_help.h"
#include "host/host_sweep.h"
#include "model/planning.h"
#include "model/sweep_observer.h"

namespace dsa98 {
namespace {

TEST(HostLayerTest, TheHelpShowsAndGoesOnTheNextKey) {
  HostLayer layer(HostSettings{});
  EXPECT_FALSE(layer.View()->helpShown);
  EXPECT_FALSE(layer.ConsumedByHelp()) << "without the help a key is the key's";
  layer.Apply(HostCommand::Help);
  const HostView shown = *layer.View();
  EXPECT_TRUE(shown.helpShown);
  ASSERT_EQ(shown.help.size(), 25u);
  std::string all;
  for (const std::string& line : shown.help) all += line + "\n";
  for (const char* expected : {"一括", "順次", "Nstep", "Zstep", "Times", "Zspan", "Bias", "ATTuv", "ATTcs", "Zstart",
                               "TEST.PRN", "F1", "Alt+Left", "7     save TEST.PRN",
                               // the ends of the longest lines: nothing is cut off
                               "(never reach the analyzer)", "(Shift: 10)", "plain and layer", "(--average N)",
                               "IF 1400 or 480)", "as it is measured."})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " missing from\n" << all;
  for (const std::string& line : shown.help) EXPECT_LE(DisplayWidth(line), 80) << line;
  EXPECT_TRUE(layer.ConsumedByHelp());
  EXPECT_FALSE(layer.View()->helpShown);
  EXPECT_FALSE(layer.ConsumedByHelp());
}

// Readers share one view until something changes; a reader that holds it keeps what it saw.
TEST(HostLayerTest, TheViewIsMadeOnceAChangeAndKeptByItsReaders) {
  HostLayer layer(HostSettings{});
  const std::shared_ptr<const HostView> first = layer.View();
  EXPECT_EQ(layer.View(), first) << "nothing changed";
  layer.Apply(HostCommand::Layer);
  const std::shared_ptr<const HostView> after = layer.View();
  EXPECT_NE(after, first);
  EXPECT_TRUE(first->layerShown);
  EXPECT_FALSE(after->layerShown);
  EXPECT_EQ(layer.View(), after);
}

TEST(HostLayerTest, EveryChangeIsToldAndCounted) {
  HostLayer layer(HostSettings{});
  int told = 0;
  layer.SetOnChange([&told] { ++told; });
  const uint64_t before = layer.version();
  layer.Apply(HostCommand::MaxHold);
  layer.Apply(HostCommand::Layer);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(layer.version(), before + 2);
  EXPECT_FALSE(layer.View()->layerShown);
  layer.Apply(HostCommand::Screenshot);
  EXPECT_EQ(told, 2) << "the screenshots are the front end's to take";
  EXPECT_EQ(layer.version(), before + 2);
}

// The waterfall keeps each column's level in 255 steps from the bottom edge to the top line of
// the scale, the newest sweep first. With BASE.DAT's display offset 400 the bar of a trace value
// v ends on the row (1 - v x 2.5 / 1024) x 320 / 3 + 400: 525 on row 370 (-80 dBm), 1139 on row
// 210 (-40 dBm), 1754 on row 50 (0 dBm). A sweep of another plan starts the waterfall again; one
// at another display offset does not.
TEST(HostLayerTest, TheWaterfallKeepsTheLevelsOfTheSweepsNewestFirst) {
  HostSettings settings;
  settings.waterfall = true;
  HostLayer layer(settings);
  SweepSettings sweep{};
  sweep.centerMHz = 500;
  sweep.spanRequestMHz = 100;
  sweep.bias = 400;
  ChooseBand(sweep);
  PlanNextSweep(sweep);
  std::array<int16_t, 501> trace{};
  std::array<int16_t, 20001> samples{};
  const PlotGeometry plot = AnalyzerPlot();
  const LevelReference reference{400, 20, 10};
  auto show = [&](int16_t value) {
    trace.fill(value);
    layer.SweepDrawn(AnalyzerView{sweep, trace, samples, 4, plot, reference});
  };
  show(525);
  show(1139);
  show(1754);
  std::vector<WaterfallRow> rows = layer.View()->waterfallRows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][250], 255);
  EXPECT_EQ(rows[1][250], 128);
  EXPECT_EQ(rows[2][250], 1);
  sweep.bias = 410;
  show(525);
  EXPECT_EQ(layer.View()->waterfallRows.size(), 4u) << "the same frequencies";
  sweep.centerMHz = 600;
  PlanNextSweep(sweep);
  show(525);
  EXPECT_EQ(layer.View()->waterfallRows.size(), 1u) << "started again";
  for (int n = 0; n < 2 * kWaterfallRows; ++n) show(525);
  EXPECT_EQ(layer.View()->waterfallRows.size(), static_cast<std::size_t>(kWaterfallRows));
}

}  // namespace
}  // namespace dsa98
