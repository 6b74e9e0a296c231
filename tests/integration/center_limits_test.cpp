// The centres that can be planned: every one of them sweeps at every span in both drawing modes,
// and the next grid point beyond is the overflow error the entry and the keys 6 and 4 keep away.
#include <gtest/gtest.h>

#include "model/planning.h"
#include "display/graticule.h"
#include "platform/sim/scene.h"
#include "runtime/program_end.h"
#include "sweep/trace_drawing.h"
#include "support/fatal_code.h"
#include "support/simulated_rig.h"

namespace dsa98 {
namespace {

struct Edge {
  const char* name;
  float enteredCenter;  // chooses the band
  float towards;        // the side of the range
};

class CenterLimits : public ::testing::TestWithParam<Edge> {};

TEST_P(CenterLimits, TheLastCenterSweepsAtEverySpanAndTheNextOneCannotBePlanned) {
  testing::SimulatedRig rig(DefaultScene());
  rig.StartUp();
  Program& p = rig.p;
  DrawGraticule(p.console, p.state.plot, p.state.glyphRows);
  p.state.sweep.centerMHz = GetParam().enteredCenter;
  ChooseBand(p.state.sweep);
  const float last = CenterWithinPlan(p.state.sweep, GetParam().towards);
  const float next = last + (GetParam().towards > 0 ? 0.025f : -0.025f);

  for (float span : {0.0f, 12.5f, 100.0f, 1600.0f}) {
    for (SweepMode mode : {SweepMode::Batch, SweepMode::Sequential}) {
      p.state.sweep.centerMHz = last;
      p.state.sweep.spanRequestMHz = span;
      p.state.sweep.sweepMode = mode;
      EXPECT_EQ(testing::FatalCodeOf([&] {
                  PlanNextSweep(p.state.sweep);
                  SweepRun run = SweepRunOf(p);
                  if (mode == SweepMode::Batch) SweepBatch(run);
                  else SweepSequential(run);
                }),
                -1)
          << "centre " << last << " span " << span;
    }
  }
  SweepSettings beyond = p.state.sweep;
  beyond.centerMHz = next;
  EXPECT_FALSE(CenterCanBePlanned(beyond)) << next;
  beyond.spanRequestMHz = 1600.0f;
  EXPECT_EQ(testing::FatalCodeOf([&] {
              p.state.sweep = beyond;
              PlanNextSweep(p.state.sweep);
              SweepRun run = SweepRunOf(p);
              SweepBatch(run);
            }),
            6)
      << next;
}

INSTANTIATE_TEST_SUITE_P(Bands, CenterLimits,
                         ::testing::Values(Edge{"Band0Top", 500.0f, 1e6f}, Edge{"Band0Bottom", 500.0f, -1e6f},
                                           Edge{"Band1Top", 1500.0f, 1e6f}, Edge{"Band1Bottom", 1500.0f, -1e6f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CenterCanBePlanned, TheRangeOfEachBand) {
  struct Case {
    float center;
    int16_t band;
    bool plannable;
  };
  // Column frequencies are int16 MHz from the start of the band's table (band 1 counts from
  // 1000), rounded with ties to even: 800 MHz either side of the centre from -32768.5 to 32767.5.
  for (const Case& c : {Case{31967.0f, 0, true}, Case{31968.0f, 0, false}, Case{-31968.0f, 0, true},
                        Case{-31969.0f, 0, false}, Case{32767.0f, 0, false}, Case{-33000.0f, 0, false},
                        Case{1e30f, 0, false}, Case{-30968.0f, 1, true}, Case{-30969.0f, 1, false}}) {
    SweepSettings s{};
    s.centerMHz = c.center;
    s.band = c.band;
    s.ifOffsetMHz = c.band == 0 ? 1400.0f : 480.0f;
    EXPECT_EQ(CenterCanBePlanned(s), c.plannable) << c.center << " band " << c.band;
  }
}

}  // namespace
}  // namespace dsa98
