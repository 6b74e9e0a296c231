// The window front end: the analyzer's screen in an SDL window, the keys from it.
//
// SDL wants the thread that opened the display for its window and events, so that thread shows
// the window and the analyzer runs on a thread of its own (Run). Present and AwaitKeys, called by
// the analyzer, copy the screen into a triple buffer and never wait for the window; the window's
// thread takes the newest whole screen from it and draws it, at most 60 times a second and only
// when something changed. Closing the window is the break.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "console/operator.h"
#include "console/screen.h"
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

// One screen as the analyzer handed it over, and whether a number prompt waits in it.
struct WindowFrame {
  Screen screen;
  bool promptWaiting = false;
};

// Hands whole frames from one writer thread to one reader thread without either waiting: the
// writer fills a buffer of its own and swaps it with the middle one, the reader swaps the middle
// one with its own when it holds a newer frame.
class FrameExchange {
 public:
  FrameExchange();
  // Writer side.
  WindowFrame& Back() { return *buffers_[back_]; }
  void Publish();
  // Reader side: true when a newer frame was taken into Front().
  bool TakeNewest();
  const WindowFrame& Front() const { return *buffers_[front_]; }

 private:
  static constexpr int kFresh = 4;  // set in middle_ while it holds a frame the reader has not taken
  std::array<std::unique_ptr<WindowFrame>, 3> buffers_;
  int back_ = 0, front_ = 1;
  std::atomic<int> middle_{2};
};

class WindowFrontEnd : public Operator {
 public:
  struct Settings {
    int scale = 2;                    // the window is 640 x 400 (and the host layer's strip) times this at first
    std::filesystem::path workdir;    // where F12 writes its screenshots
    HostLayer* host = nullptr;        // drawn over and below the screen; none: the screen alone
  };

  // Opens the window on this thread. Throws WindowUnavailable when it cannot.
  WindowFrontEnd(std::unique_ptr<WindowDisplay> display, KeyBuffer& keys, const Clock& clock, Settings settings);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // Runs `program` on a thread of its own and shows the window on this one until it returns;
  // returns its result (an exception it throws is thrown here).
  int Run(const std::function<int()>& program);

  // Called by the analyzer's thread.
  void BeginTurn(Turn) override {}
  // Hands the screen over; on a clock that is not real, also waits a moment for a key, so that a
  // wait does not keep a core busy.
  void AwaitKeys(Turn turn) override;
  // Hands the screen over. On the virtual clock at most once per 16 ms (the console paces the
  // real clock itself): a screen that comes sooner is kept by address (the console's own) and
  // handed over by the next Present that is due or by the next AwaitKeys.
  void Present(const Screen& screen) override;

  // The screenshots written so far and the failures to write one, a line each, for stderr.
  const std::vector<std::string>& messages() const { return messages_; }
  bool screenshotFailed() const { return screenshotFailed_; }

 private:
  // The analyzer's side.
  void RememberPrompt(const Screen& screen);
  bool PromptStillWaits(const Screen& screen);
  void Publish(const Screen& screen, bool promptWaiting);
  void Wake();

  // The window's side.
  void ShowUntilDone();
  void TakeNewestFrame();
  void Handle(const SDL_Event& event);
  void Apply(const WindowInput& input);
  bool TakenByHelp();
  void Point(int windowX, int windowY);
  void Close();
  void ToggleFullScreen();
  void SaveScreenshot();
  void ShowInTitle(const std::string& text);
  void Draw();
  int MillisecondsToNextChange() const;

  std::unique_ptr<WindowDisplay> display_;
  KeyBuffer& keys_;
  const bool realClock_;
  const Settings settings_;
  HostLayer* const host_;
  const int pictureHeight_;  // the screen's 400 rows and the host layer's below them
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t wakeEvent_ = 0;

  // Shared between the two threads.
  FrameExchange frames_;
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> programDone_{false};
  std::atomic<bool> closed_{false};

  // Analyzer thread only.
  const Screen* lastScreen_ = nullptr;
  std::chrono::steady_clock::time_point lastPublish_{};
  bool promptWaiting_ = false;  // the last wait was a prompt's, and the screen is still the same
  decltype(Screen::cells) promptCells_{};
  std::pair<int16_t, int16_t> promptCursor_{};

  // Window thread only.
  WindowKeyTranslator translator_;
  std::unique_ptr<Screen> shown_;  // the screen of the picture on show
  bool shownCursor_ = false;  // the prompt's cursor belongs to the picture
  bool shownLit_ = false;     // and is lit in the picture drawn last
  bool redraw_ = true;
  uint64_t hostVersion_ = 0;  // of the host layer's view in the picture on show
  std::chrono::steady_clock::time_point lastDraw_{}, cursorSince_{}, titleUntil_{};
  bool titleChanged_ = false;
  RgbImage rgb_;
  std::vector<std::string> messages_;
  bool screenshotFailed_ = false;
};

}  // namespace dsa98
