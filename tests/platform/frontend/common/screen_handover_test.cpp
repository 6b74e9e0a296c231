// The screen's handover from the analyzer's thread to a front end's: whole frames, in order; on
// the virtual clock a screen that comes too soon waits for the next wait; the prompt's cursor
// belongs to the screen of the prompt's wait only.
#include "platform/frontend/common/screen_handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "host/host_layer.h"
#include "support/console_fakes.h"

namespace dsa98 {
namespace {

using testing::RealInstantClock;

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
