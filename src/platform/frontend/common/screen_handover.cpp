#include "platform/frontend/common/screen_handover.h"

#include "console/clock.h"
#include "host/host_layer.h"
#include "host/host_view.h"

namespace dsa98 {

ScreenHandover::ScreenHandover(KeyBuffer& keys, const Clock& clock, const HostLayer* host, std::function<void()> wake)
    : keys_(keys), realClock_(clock.IsReal()), host_(host), wake_(std::move(wake)) {}

void ScreenHandover::Present(const Screen& screen) {
  shown_ = &screen;
  if (!realClock_ && !pacer_.Due(std::chrono::steady_clock::now())) {
    kept_ = true;
    return;
  }
  Publish(screen, PromptStillWaits(screen));
}

void ScreenHandover::AwaitKeys(Turn turn) {
  if (shown_) {
    if (turn == Turn::Prompt) RememberPrompt(*shown_);
    else promptWaiting_ = false;
    if (kept_ || publishedPrompt_ != promptWaiting_) Publish(*shown_, promptWaiting_);
  }
  if (!realClock_) keys_.WaitForKey(kKeyWaitSlice);
}

// The screen of a prompt's wait, as it was published with the cursor: a Present of that same
// screen is still the wait, any other is not.
void ScreenHandover::RememberPrompt(const Screen& screen) {
  promptWaiting_ = true;
  promptCells_ = screen.cells;
  promptCursor_ = {screen.cursorRow, screen.cursorColumn};
}

bool ScreenHandover::PromptStillWaits(const Screen& screen) {
  if (promptWaiting_ && (screen.cells != promptCells_ ||
                         promptCursor_ != std::pair<int16_t, int16_t>{screen.cursorRow, screen.cursorColumn}))
    promptWaiting_ = false;
  return promptWaiting_;
}

std::shared_ptr<const HandedFrame> ScreenHandover::Newest() const {
  std::lock_guard lock(mutex_);
  return newest_;
}

// The copy is made outside the lock; the old frame goes when its last reader lets it go.
void ScreenHandover::Publish(const Screen& screen, bool promptWaiting) {
  auto frame = std::make_shared<const HandedFrame>(screen, promptWaiting, host_ ? host_->View() : nullptr);
  {
    std::lock_guard lock(mutex_);
    newest_.swap(frame);
  }
  kept_ = false;
  publishedPrompt_ = promptWaiting;
  pacer_.Shown(std::chrono::steady_clock::now());
  if (wake_) wake_();
}

std::shared_ptr<const HostView> ViewToDraw(const HandedFrame& frame, const HostLayer* host) {
  if (!host || !frame.view) return frame.view;
  std::shared_ptr<const HostView> newest = host->View();
  return newest->sweeps == frame.view->sweeps ? newest : frame.view;
}

}  // namespace dsa98
