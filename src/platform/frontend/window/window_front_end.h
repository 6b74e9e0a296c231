// The window front end: the analyzer's screen in an SDL window, the keys from it.
//
// SDL wants the thread that opened the display for its window and events, so that thread shows
// the window and the analyzer runs on a thread of its own (Run). Present and AwaitKeys, called by
// the analyzer, hand the screen over and never wait for the window; the window's thread takes the
// newest whole screen and draws it, at most once a frame interval and only when something
// changed. Closing the window is the break.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "console/screen.h"
#include "host/input_router.h"
#include "platform/frontend/common/frame_pacer.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/common/screen_handover.h"
#include "platform/frontend/window/window_keys.h"
#include "render/rgb_image.h"
#include "runtime/host_error.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace dsa98 {

class Clock;
class HostLayer;

// A window cannot be had; `what()` says why, for the user.
class WindowUnavailable : public HostError {
 public:
  explicit WindowUnavailable(const std::string& why) : HostError(HostErrorKind::Device, why) {}
};

// The connection to the display, opened before the window so that the choice of the front end
// can learn whether there is one without showing anything.
class WindowDisplay {
 public:
  // Throws WindowUnavailable with a short reason: "no display" when none is named in the
  // environment, else what SDL says of the one named.
  WindowDisplay();
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;
};

class WindowFrontEnd : public FrontEnd {
 public:
  struct Settings {
    int scale = 2;  // the window is 640 x 400 (and the host layer's strip) times this at first
  };

  // Opens the window on this thread. Throws WindowUnavailable when it cannot. The keys, the mouse
  // and closing the window go through the router; its host layer, if it has one, is drawn over
  // and below the screen.
  WindowFrontEnd(std::unique_ptr<WindowDisplay> display, InputRouter& input, const Clock& clock, Settings settings);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // Runs the session on a thread of its own and shows the window on this one until it returns.
  // Should the window fail, the session ends by the way of the break before this throws.
  void Run(const std::function<void()>& session) override;

  // Called by the analyzer's thread.
  void BeginTurn(Turn) override {}
  // The handover's; with the window closed no key will come, and the break ends every wait.
  void AwaitKeys(Turn turn) override;
  void Present(const Screen& screen) override { handover_.Present(screen); }

 private:
  // Any thread: a new frame or a change of the host layer wakes the window's thread.
  void Wake();

  // The window's side.
  void ShowUntilDone();
  void AwaitTheEndWithoutTheWindow();
  void TakeNewestFrame();
  void Handle(const SDL_Event& event);
  void Apply(const WindowInput& input);
  void Point(int windowX, int windowY);
  void Close();
  void ToggleFullScreen();
  void ShowInTitle(const std::string& text);
  void ShowScreenshotInTitle();

  // Any seat's: the host key's screenshots, of the screen as the window shows it.
  void TakeScreenshots();
  void Draw();
  int MillisecondsToNextChange() const;

  std::unique_ptr<WindowDisplay> display_;
  InputRouter& input_;
  const Settings settings_;
  HostLayer* const host_;
  const int pictureHeight_;  // the screen's 400 rows and the host layer's below them
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t wakeEvent_ = 0;

  // Shared between the threads.
  ScreenHandover handover_;
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> sessionDone_{false};
  std::atomic<bool> closed_{false};
  // The name of the newest screenshot, from the host layer's writer to the window's thread,
  // which shows it in the title once. Shared with the writer's job, which may outlive the window.
  struct ScreenshotNote {
    std::mutex mutex;
    std::string title;
  };
  const std::shared_ptr<ScreenshotNote> screenshotNote_ = std::make_shared<ScreenshotNote>();

  // Window thread only.
  WindowKeyTranslator translator_;
  std::shared_ptr<const HandedFrame> shown_;  // the frame of the picture on show
  bool shownLit_ = false;  // its prompt's cursor is lit in the picture drawn last
  bool redraw_ = true;
  uint64_t hostVersion_ = 0;  // of the host layer's view in the picture on show
  FramePacer pacer_;
  std::chrono::steady_clock::time_point cursorSince_{}, titleUntil_{};
  bool titleChanged_ = false;
  RgbImage rgb_;
};

}  // namespace dsa98
