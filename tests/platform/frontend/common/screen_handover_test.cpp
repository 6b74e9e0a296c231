// The screen's handover from the analyzer's thread to a front end's: whole frames, in order; on
// the virtual clock a screen that comes too soon waits for the next wait; the prompt's cursor
// belongs to the screen of the prompt's wait only.
#include "platform/frontend/common/screen_handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "host/host_layer.h"
#include "platform/sim/scene.h"
#include "support/fakes.h"
#include "support/simulated_rig.h"
#include "sweep/trace_drawing.h"

namespace dsa98 {
namespace {

class RealInstantClock : public testing::InstantClock {
 public:
  bool IsReal() const override { return true; }
};

// Each screen the writer shows is filled with one value; the reader must never see two values in
// one frame, nor an older frame after a newer.
TEST(ScreenHandoverTest, FramesArriveWholeAndInOrder) {
  KeyBuffer keys;
  RealInstantClock clock;
  std::atomic<int> wakes{0};
  ScreenHandover handover(keys, clock, nullptr, [&] { ++wakes; });
  constexpr int kFrames = 500;
  std::thread writer([&] {
    auto screen = std::make_unique<Screen>();
    for (int n = 1; n <= kFrames; ++n) {
      screen->pixels.fill(static_cast<uint8_t>(n % 251));
      screen->cursorRow = static_cast<int16_t>(n);
      handover.Present(*screen);
    }
  });
  int last = 0;
  auto whole = std::make_unique<decltype(Screen::pixels)>();
  while (last < kFrames) {
    const std::shared_ptr<const HandedFrame> frame = handover.Newest();
    if (!frame || frame->screen.cursorRow == last) continue;
    ASSERT_GT(frame->screen.cursorRow, last);
    last = frame->screen.cursorRow;
    whole->fill(static_cast<uint8_t>(last % 251));
    ASSERT_TRUE(frame->screen.pixels == *whole) << "frame " << last << " is not whole";
  }
  writer.join();
  EXPECT_EQ(wakes, kFrames) << "each frame wakes the front end's thread";
}

// A sweep on the virtual clock shows its screens faster than a frame interval: the one that came
// too soon is published by the wait for a key, not lost.
TEST(ScreenHandoverTest, OnTheVirtualClockTheWaitPublishesTheScreenThatCameTooSoon) {
  KeyBuffer keys;
  testing::InstantClock clock;
  int wakes = 0;
  ScreenHandover handover(keys, clock, nullptr, [&] { ++wakes; });
  auto screen = std::make_unique<Screen>();
  screen->Cell(1, 1).byte = 'A';
  handover.Present(*screen);
  ASSERT_EQ(wakes, 1);
  screen->Cell(1, 1).byte = 'B';
  handover.Present(*screen);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(handover.Newest()->screen.Cell(1, 1).byte, 'A');
  keys.Push(Key::Character("x"));  // so that the wait for a key returns at once
  handover.AwaitKeys(Turn::KeyPoll);
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(handover.Newest()->screen.Cell(1, 1).byte, 'B');
  // Nothing new since: the next wait publishes nothing.
  handover.AwaitKeys(Turn::KeyPoll);
  EXPECT_EQ(wakes, 2);
}

TEST(ScreenHandoverTest, ThePromptsCursorBelongsToTheScreenOfItsWait) {
  KeyBuffer keys;
  RealInstantClock clock;
  ScreenHandover handover(keys, clock, nullptr, nullptr);
  auto screen = std::make_unique<Screen>();
  handover.Present(*screen);
  EXPECT_FALSE(handover.Newest()->promptWaiting);
  handover.AwaitKeys(Turn::Prompt);
  EXPECT_TRUE(handover.Newest()->promptWaiting);
  // The wait's loop shows the same screen again: still the prompt's.
  handover.Present(*screen);
  EXPECT_TRUE(handover.Newest()->promptWaiting);
  // A key typed: the screen changed, the cursor waits for the next wait.
  screen->Cell(1, 14).byte = '5';
  handover.Present(*screen);
  EXPECT_FALSE(handover.Newest()->promptWaiting);
  handover.AwaitKeys(Turn::Prompt);
  EXPECT_TRUE(handover.Newest()->promptWaiting);
  handover.AwaitKeys(Turn::KeyPoll);
  EXPECT_FALSE(handover.Newest()->promptWaiting);
}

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

  SweepBatch(rig.p);
  layer.SweepDrawn(ViewOf(rig.p));
  EXPECT_FALSE(ViewToDraw(*before, &layer)->peak) << "the peak of a sweep beside a screen without it";

  handover.Present(rig.screen());  // the key poll after the sweep
  const std::shared_ptr<const HandedFrame> after = handover.Newest();
  EXPECT_TRUE(ViewToDraw(*after, &layer)->peak);
  EXPECT_EQ(ViewToDraw(*after, &layer), layer.View());
}

TEST(ScreenHandoverTest, WithoutAHostLayerThereIsNoViewToDraw) {
  KeyBuffer keys;
  RealInstantClock clock;
  ScreenHandover handover(keys, clock, nullptr, nullptr);
  auto screen = std::make_unique<Screen>();
  handover.Present(*screen);
  EXPECT_EQ(ViewToDraw(*handover.Newest(), nullptr), nullptr);
}

}  // namespace
}  // namespace dsa98
