// The screen handover with the program over the simulated unit drawing a sweep for the host layer.
#include <gtest/gtest.h>

#include <memory>

#include "console/keyboard.h"
#include "control/program.h"
#include "host/host_layer.h"
#include "platform/frontend/common/screen_handover.h"
#include "platform/sim/scene.h"
#include "support/console_fakes.h"
#include "support/simulated_rig.h"
#include "support/sweep_rig.h"

namespace dsa98 {
namespace {

using testing::RealInstantClock;

// The analyzer draws a sweep, gives it to the host layer, and shows the screen after that: until the
// screen of that sweep comes, the readout beside the screen before it is that screen's own; a host
// key is drawn at once all the same.
TEST(ScreenHandoverTest, TheViewDrawnOverAFrameHoldsNoSweepItsScreenDoesNotShow) {
  Scene scene;
  scene.carriers = {{450.0, -30.0}};
  testing::SimulatedRig rig(scene);
  rig.StartUp();
  rig.Plan(500.0f, 200.0f);
  HostLayer layer(HostSettings{});
  KeyBuffer keys;
  RealInstantClock clock;
  ScreenHandover handover(keys, clock, &layer, nullptr);

  handover.Present(rig.screen());  // the screen before the first sweep
  const std::shared_ptr<const HandedFrame> before = handover.Newest();
  ASSERT_TRUE(before->view);
  EXPECT_EQ(ViewToDraw(*before, &layer), layer.View());
  layer.Apply(HostCommand::Help);
  EXPECT_TRUE(ViewToDraw(*before, &layer)->helpShown) << "a host key waits for no screen";
  layer.Apply(HostCommand::Help);

  testing::SweepBatchOver(rig.Run());
  layer.SweepDrawn(ViewOf(rig.p.state));
  EXPECT_FALSE(ViewToDraw(*before, &layer)->peak) << "the peak of a sweep beside a screen without it";

  handover.Present(rig.screen());  // the key poll after the sweep
  const std::shared_ptr<const HandedFrame> after = handover.Newest();
  EXPECT_TRUE(ViewToDraw(*after, &layer)->peak);
  EXPECT_EQ(ViewToDraw(*after, &layer), layer.View());
}

}  // namespace
}  // namespace dsa98
