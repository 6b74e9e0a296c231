// The screen on its way from the analyzer's thread to the thread of a live front end (a window, a
// terminal) that shows it.
//
// The console shows the screen at the moments it is consistent: each key poll, every wait for a
// key, and on the real clock every frame interval of a long run of drawing. The handover copies
// it then into a frame of its own and publishes that frame whole: the front end's thread never
// sees a screen half drawn, and the analyzer never waits for it. On the virtual clock a sweep
// takes no time and screens come far faster than anyone could see them: one that comes within a
// frame interval of the last frame is kept by address (it is the console's own, which lives as
// long as the run) and published by the next showing that is due or by the next wait.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "console/keyboard.h"
#include "console/operator.h"
#include "console/screen.h"
#include "platform/frontend/common/frame_pacer.h"

namespace dsa98 {

class Clock;
class HostLayer;
struct HostView;

// One screen as the analyzer handed it over, with the host layer's view of that moment.
struct HandedFrame {
  HandedFrame(const Screen& screen, bool promptWaiting, std::shared_ptr<const HostView> view)
      : screen(screen), promptWaiting(promptWaiting), view(std::move(view)) {}
  Screen screen;
  bool promptWaiting = false;  // a number prompt waits in it: its cursor may be shown
  std::shared_ptr<const HostView> view;  // null without a host layer
};

class ScreenHandover {
 public:
  // `wake` is called on the analyzer's thread after each frame published, to wake the thread
  // that shows them. The host layer, if there is one, gives each frame its view.
  ScreenHandover(KeyBuffer& keys, const Clock& clock, const HostLayer* host, std::function<void()> wake);

  // The analyzer's thread: the Operator's calls of the front end.
  void Present(const Screen& screen);
  // Publishes the screen of the wait if it was kept, or with the prompt's cursor if the wait is
  // a prompt's; on a clock that is not real also waits a moment for a key, so that a wait does
  // not keep a core busy (the console waits itself on the real clock).
  void AwaitKeys(Turn turn);

  // Any thread: the newest frame, or null before the first.
  std::shared_ptr<const HandedFrame> Newest() const;

 private:
  void Publish(const Screen& screen, bool promptWaiting);
  void RememberPrompt(const Screen& screen);
  bool PromptStillWaits(const Screen& screen);

  KeyBuffer& keys_;
  const bool realClock_;
  const HostLayer* const host_;
  const std::function<void()> wake_;
  // Held only to take or replace the pointer: the frame itself is never written once published.
  mutable std::mutex mutex_;
  std::shared_ptr<const HandedFrame> newest_;

  // Analyzer thread only.
  const Screen* shown_ = nullptr;  // the console's screen, as last shown
  bool kept_ = false;              // and not published yet
  bool publishedPrompt_ = false;   // the newest frame is a prompt's
  FramePacer pacer_;
  bool promptWaiting_ = false;  // the last wait was a prompt's, and the screen is still the same
  decltype(Screen::cells) promptCells_{};
  std::pair<int16_t, int16_t> promptCursor_{};
};

// The host layer's view to draw over a frame: the newest, which has what the host keys did since
// the frame was handed over, unless it holds a sweep that the frame's screen does not show yet
// (the analyzer draws a sweep, gives it to the layer, and shows the screen after that); then the
// frame's own. A readout never tells of a sweep that is not on the screen beside it.
std::shared_ptr<const HostView> ViewToDraw(const HandedFrame& frame, const HostLayer* host);

}  // namespace dsa98
