// The input router with a sweep of the program over the simulated unit shown to the host layer.
#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "control/program.h"
#include "host/host_layer.h"
#include "host/input_router.h"
#include "platform/sim/scene.h"
#include "support/simulated_rig.h"
#include "support/sweep_rig.h"

namespace dsa98 {
namespace {

TEST(InputRouterOverSimTest, TheMouseSetsTheMarkerOnceThereIsASweep) {
  KeyBuffer keys;
  HostLayer layer{HostSettings{}};
  InputRouter router{keys, &layer};
  router.Take(OperatorInput::MarkerAt(200));
  EXPECT_TRUE(layer.View()->markers.empty());
  Scene scene;
  scene.carriers = {{450.0, -30.0}};
  testing::SimulatedRig rig(scene);
  rig.StartUp();
  rig.Plan(500.0f, 200.0f);
  testing::SweepBatchOver(rig.Run());
  layer.SweepDrawn(ViewOf(rig.p.state));
  router.Take(OperatorInput::MarkerAt(200));
  ASSERT_EQ(layer.View()->markers.size(), 1u);
  EXPECT_EQ(layer.View()->markers[0].reading.column, 200);
  EXPECT_EQ(layer.View()->markers[0].number, 0) << "M1";
  EXPECT_TRUE(keys.Empty());
}

}  // namespace
}  // namespace dsa98
