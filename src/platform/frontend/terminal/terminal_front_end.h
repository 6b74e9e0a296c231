// The terminal front end: the screen drawn with ANSI escape sequences in the terminal the program
// runs in, the keys read raw from it.
//
// While the front end lives the terminal is in raw mode (no echo, no line editing, Ctrl+C arrives
// as a byte and becomes the break), on its alternate screen, with the cursor hidden (a terminal
// called "dumb" is drawn on its one screen without colours). The destructor puts everything back;
// so does a second termination signal or SIGABRT, which then takes its course. The frames are
// written without waiting on the writer's side: a terminal that nobody reads holds up neither
// the program's end nor a signal's restore.
//
// The analyzer's thread only hands the screen over (Present copies it and returns); a thread of
// the front end composes the frame and writes it, so a slow terminal never holds up a sweep. That
// thread also wakes when the host layer changes (a host key, a sweep), so what the layer shows is
// drawn at once even while the analyzer is deep in a long sweep. A third thread reads the keys.
#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/screen.h"
#include "host/host_readout.h"
#include "host/input_router.h"
#include "platform/frontend/common/frame_pacer.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/common/screen_handover.h"
#include "platform/frontend/terminal/terminal_kind.h"

namespace dsa98 {

class Clock;
class HostLayer;

class TerminalFrontEnd : public FrontEnd {
 public:
  // Why the front end cannot run on these descriptors (not terminals, or smaller than 80 x 25),
  // or the empty string when it can.
  static std::string Unusable(int inFd = 0, int outFd = 1);
  // The same in a few words ("no terminal", "the terminal is 80x24 (needs 80x25)"), for a
  // message that names everything that was missing.
  static std::string WhyNot(int inFd = 0, int outFd = 1);

  // Takes over the terminal. Throws a HostError when it is Unusable (Usage) or cannot be set up
  // (Device). The keys go through the router; its host layer, if it has one, is shown over the
  // screen and on the rows below it.
  TerminalFrontEnd(InputRouter& input, const Clock& clock, int inFd = 0, int outFd = 1);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Keys arrive by themselves.
  void BeginTurn(Turn) override {}
  // The handover's: the screen of the wait is shown; on the virtual clock the wait sleeps a moment.
  void AwaitKeys(Turn turn) override { handover_.AwaitKeys(turn); }
  // Hands the screen over to be shown; only the rows that changed are written.
  void Present(const Screen& screen) override { handover_.Present(screen); }

 private:
  void StartThreads();
  void StopThreads();
  void Wake();

  // The drawing thread's side.
  void DrawUntilStopped();
  bool AwaitChange();
  void Draw(const HandedFrame& frame);
  void WriteAll(const std::string& frame);
  bool Stopping();

  // The key reader's side.
  void ReadKeys();

  // Any seat's: the host key's screenshots, of the screen as the terminal shows it.
  void TakeScreenshots();

  InputRouter& input_;
  const int inFd_, outFd_;
  int writeFd_ = -1;  // the terminal opened anew without waiting, or outFd_
  const TerminalKind kind_;
  int wakeFds_[2] = {-1, -1};  // the destructor writes to [1] to stop the reader
  HostLayer* const host_;      // safe on every thread
  ScreenHandover handover_;
  std::jthread reader_, drawer_;

  // Shared, under mutex_: the drawing thread's wake-up.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool stopping_ = false;

  // Drawing thread only.
  FramePacer pacer_;
  bool outputBroken_ = false;
  std::array<std::string, kTextRows> shownRows_{};
  std::vector<std::string> shownReadout_;
  bool tooSmallShown_ = false;  // the terminal shows the notice to enlarge it
  unsigned short shownColumns_ = 0, shownLines_ = 0;
};

}  // namespace dsa98
