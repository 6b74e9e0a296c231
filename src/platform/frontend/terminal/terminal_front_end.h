// The terminal front end: the screen drawn with ANSI escape sequences in the terminal the program
// runs in, the keys read raw from it.
//
// While the front end lives the terminal is in raw mode (no echo, no line editing, Ctrl+C arrives
// as a byte and becomes the break), on its alternate screen, with the cursor hidden. The destructor
// puts everything back; so does SIGQUIT or SIGABRT, which then takes its course.
//
// The analyzer's thread only hands the screen over (Present copies it and returns); a thread of
// the front end composes the frame and writes it, so a slow terminal never holds up a sweep. A
// third thread reads the keys.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "console/keyboard.h"
#include "console/operator.h"
#include "console/screen.h"
#include "host/host_keys.h"
#include "host/host_readout.h"

namespace dsa98 {

class Clock;
class HostLayer;

// One screen as the analyzer handed it over.
struct TerminalFrame {
  Screen screen;
};

class TerminalFrontEnd : public Operator {
 public:
  // Why the front end cannot run on these descriptors (not terminals, or smaller than 80 x 25),
  // or the empty string when it can.
  static std::string Unusable(int inFd = 0, int outFd = 1);
  // The same in a few words ("no terminal", "the terminal is 80x24 (needs 80x25)"), for a
  // message that names everything that was missing.
  static std::string WhyNot(int inFd = 0, int outFd = 1);

  // Takes over the terminal. Throws a HostError when it is Unusable (Usage) or cannot be set up
  // (Device). The host layer, when given, is shown over the screen and on the rows below it and
  // takes the host keys.
  TerminalFrontEnd(KeyBuffer& keys, const Clock& clock, int inFd = 0, int outFd = 1, HostLayer* host = nullptr);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Keys arrive by themselves.
  void BeginTurn(Turn) override {}
  // Shows the screen of the wait if its Present came too soon to be shown; on a clock that is not
  // real, waits a moment for a key, so that a wait does not keep a core busy.
  void AwaitKeys(Turn turn) override;
  // Hands the screen over to be shown; only the rows that changed are written. On the virtual
  // clock at most once per 16 ms (the console paces the real clock itself): a screen that comes
  // too soon is kept by address (the console's own screen) and handed over by the next Present
  // that is due or by the next AwaitKeys.
  void Present(const Screen& screen) override;

  // Puts the terminal back from a signal handler: only write(2), tcsetattr(3) and nanosleep(2)
  // (it lets a frame being written end first). Does nothing when no front end holds the
  // terminal, or when it was put back already; no frame is written after it.
  static void RestoreFromSignal() noexcept;

 private:
  void StartThreads();
  void StopThreads();

  // The analyzer's side.
  void HandOver(const Screen& screen);

  // The drawing thread's side.
  void DrawHandedOver();
  void Draw(const Screen& screen);
  void WriteAll(const std::string& bytes);

  void ReadKeys();
  void TakeHostKey(HostCommand command);
  void TakeScreenshots(const Screen& screen);
  bool HostChanged() const;

  KeyBuffer& keys_;
  const bool realClock_;
  const int inFd_, outFd_;
  int wakeFds_[2] = {-1, -1};  // the destructor writes to [1] to stop the reader
  HostLayer* const host_;      // safe on every thread
  std::atomic<int> screenshotsDue_{0};  // F12 on the key reader's thread, taken on the program's
  std::thread reader_, drawer_;

  // Analyzer thread only.
  const Screen* lastScreen_ = nullptr;
  bool pending_ = false;  // lastScreen_ was not handed over yet
  std::chrono::steady_clock::time_point lastHandOver_{};
  uint64_t handedHostVersion_ = 0;  // the host layer's version at the last hand-over
  std::unique_ptr<TerminalFrame> back_;  // filled before it is swapped with handed_

  // Shared, under mutex_.
  std::mutex mutex_;
  std::condition_variable handedOver_;
  std::unique_ptr<TerminalFrame> handed_;
  bool fresh_ = false;  // handed_ holds a frame the drawing thread has not taken
  bool stopping_ = false;

  // Drawing thread only.
  std::unique_ptr<TerminalFrame> drawing_;
  bool outputBroken_ = false;
  std::array<std::string, kTextRows> shownRows_{};
  std::array<std::string, kReadoutLines> shownReadout_{};
  bool tooSmallShown_ = false;  // the terminal shows the notice to enlarge it
  unsigned short shownColumns_ = 0, shownLines_ = 0;
};

}  // namespace dsa98
