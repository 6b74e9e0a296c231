// The terminal front end: the screen drawn with ANSI escape sequences in the terminal the program
// runs in, at the size the terminal has (terminal_layout.h), the keys and the mouse read raw from
// it.
//
// While the front end lives the terminal is in raw mode (no echo, no line editing, Ctrl+C arrives
// as a byte and becomes the break), on its alternate screen where it has one, with the cursor
// hidden and SGR mouse reports on. The destructor puts everything back; so does a second
// termination signal or SIGABRT, which then takes its course. A terminal without cursor
// addressing (TERM=dumb) gets none of that: each frame is written as plain lines of ASCII, without
// colours, at most one a second. The frames are written without waiting on the writer's side: a
// terminal that nobody reads holds up neither the program's end nor a signal's restore.
//
// At start, unless --terminal-graphics says how to show the pixels, the terminal is asked what it
// can (terminal_caps.h); the answer is awaited for a short time and never longer.
//
// The analyzer's thread only hands the screen over (Present copies it and returns); a thread of
// the front end composes the frame and writes it, so a slow terminal never holds up a sweep. That
// thread also wakes when the host layer changes (a host key, a sweep), so what the layer shows is
// drawn at once even while the analyzer is deep in a long sweep. A third thread reads the keys.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/screen.h"
#include "host/host_readout.h"
#include "host/host_sweep.h"
#include "host/input_router.h"
#include "model/plot_geometry.h"
#include "platform/frontend/common/frame_pacer.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/common/screen_handover.h"
#include "platform/frontend/terminal/terminal_caps.h"
#include "platform/frontend/terminal/terminal_layout.h"
#include "render/rgb_image.h"

namespace dsa98 {

class Clock;
class HostLayer;
struct HostView;

struct TerminalSettings {
  TerminalGraphics graphics = TerminalGraphics::Auto;
  // What the terminal says of itself; read from the environment when not given (tests give it).
  std::optional<TerminalFacts> facts;
};

class TerminalFrontEnd : public FrontEnd {
 public:
  using Settings = TerminalSettings;

  // Why the front end cannot run on these descriptors (not terminals, or smaller than 80 x 24),
  // or the empty string when it can.
  static std::string Unusable(int inFd = 0, int outFd = 1);
  // The same in a few words ("no terminal", "the terminal is 70x20 (needs 80x24)"), for a
  // message that names everything that was missing.
  static std::string WhyNot(int inFd = 0, int outFd = 1);

  // Takes over the terminal. Throws a HostError when it is Unusable (Usage) or cannot be set up
  // (Device). The keys go through the router; its host layer, if it has one, is shown over the
  // screen and on the lines below it.
  TerminalFrontEnd(InputRouter& input, const Clock& clock, int inFd = 0, int outFd = 1, Settings settings = Settings());
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Keys arrive by themselves.
  void BeginTurn(Turn) override {}
  // The handover's: the screen of the wait is shown; on the virtual clock the wait sleeps a moment.
  void AwaitKeys(Turn turn) override { handover_.AwaitKeys(turn); }
  // Hands the screen over to be shown; only the lines that changed are written.
  void Present(const Screen& screen) override { handover_.Present(screen); }

  // How the pixels are shown, once the terminal has answered.
  TerminalGraphics graphics() const { return graphics_; }
  const TerminalCapabilities& capabilities() const { return caps_; }

 private:
  void AskTheTerminal(TerminalGraphics asked);
  void StartThreads();
  void StopThreads();
  void Wake();

  // The drawing thread's side.
  void DrawUntilStopped();
  bool AwaitChange();
  void Draw(const HandedFrame& frame);
  bool SizeChanged();
  TerminalLayout LayOut(const Screen& screen, const HostView* view, int readoutWanted);
  void AddScreenLines(const Screen& screen, const HostView* view, const TerminalLayout& layout,
                      std::vector<std::string>& lines);
  bool AddPicture(const Screen& screen, const HostView* view, const TerminalLayout& layout, std::string& frame);
  void AddLinesBelow(const HostView& view, const Readout& readout, const TerminalLayout& layout,
                     std::vector<std::string>& lines);
  void WritePlainFrame(const std::vector<std::string>& lines);
  void WriteAll(const std::string& bytes);
  bool Stopping();

  // The key reader's side.
  void ReadKeys();
  std::optional<int> PlotColumnAt(int column, int line);

  // Any seat's: the host key's screenshots, of the screen as the terminal shows it.
  void TakeScreenshots();

  InputRouter& input_;
  const int inFd_, outFd_;
  int writeFd_ = -1;  // the terminal opened anew without waiting, or outFd_
  int wakeFds_[2] = {-1, -1};  // the destructor writes to [1] to stop the reader
  HostLayer* const host_;      // safe on every thread
  TerminalCapabilities caps_;
  TerminalGraphics graphics_ = TerminalGraphics::Braille;
  int cellWidth_ = 0, cellHeight_ = 0;  // pixels of a cell, where the terminal told them
  std::string leave_;                   // what puts the terminal back, written by the restore
  std::string typedEarly_;              // keys that came with the terminal's answers
  ScreenHandover handover_;
  std::jthread reader_, drawer_;

  // Shared, under mutex_: the drawing thread's wake-up, and where the mouse finds the plot.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point redrawAt_ = std::chrono::steady_clock::time_point::max();
  TerminalLayout mouseLayout_;
  PlotGeometry mousePlot_ = AnalyzerPlot();

  // Drawing thread only.
  FramePacer pacer_;
  bool outputBroken_ = false;
  std::vector<std::string> shownLines_;
  bool tooSmallShown_ = false;  // the terminal shows the notice to enlarge it
  unsigned short shownColumns_ = 0, shownTerminalLines_ = 0;
  TerminalLayout shownLayout_;
  int sharedRow_ = 0;
  RgbImage plane_{kPixelWidth, kPixelHeight};  // the pixels the dots are taken from, painted anew each frame
  std::optional<RgbImage> shownPicture_;
  std::chrono::steady_clock::time_point pictureShownAt_{};
  bool kittyShown_ = false;
  bool lastFrame_ = false;  // the front end stops after this frame
};

}  // namespace dsa98
