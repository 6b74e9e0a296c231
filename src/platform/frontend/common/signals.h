// Every signal the program handles, and the little state a signal handler may reach, in one place.
//
// SIGINT is the break, as Ctrl+C is (a terminal in raw mode delivers Ctrl+C as a key instead).
// SIGTERM and SIGHUP end the run: its next break check unwinds it by the way of the break, but
// without the break's "*Break*" and key wait; the unsaved TEST.PRN is removed, the captures are
// written, the front end gives the terminal back, and the status is 128 + the signal's number.
// A second one while the run is ending ends the program at once, the terminal put back first.
// SIGTERM or SIGHUP that the program was started with ignored (nohup) stays ignored.
// SIGQUIT and SIGABRT end the program where it stands; while a terminal front end holds the
// terminal, they put it back first.
#pragma once

#include <csignal>
#include <string_view>
#include <termios.h>
#include <thread>
#include <utility>

#include "console/keyboard.h"

namespace dsa98 {

// For the whole process, from its start: a write beyond the file size limit (ulimit -f) or into a
// pipe without a reader fails with its error (EFBIG: the disk-full error of the save; EPIPE)
// instead of killing the program without its report and with its temporary file left behind.
void IgnoreWriteSignals();

class SignalEndings {
 public:
  // From here on SIGINT, SIGTERM and SIGHUP go to this key buffer.
  explicit SignalEndings(KeyBuffer& keys);
  ~SignalEndings();
  SignalEndings(const SignalEndings&) = delete;
  SignalEndings& operator=(const SignalEndings&) = delete;

 private:
  struct Installed {
    int signal;
    bool replaced = false;
    struct sigaction previous {};
  };
  Installed installed_[3] = {{SIGINT}, {SIGTERM}, {SIGHUP}};
};

// The terminal a front end holds in raw mode (one at a time), as a signal handler puts it back:
// `leave` written to outFd (a literal: it must outlive the hold), then the saved modes set on
// inFd. From here on SIGQUIT and SIGABRT put it back before they take their course.
void HoldTerminal(int inFd, int outFd, const termios& saved, std::string_view leave);
// Puts the held terminal back, once; only write(2), tcsetattr(3) and nanosleep(2), so that a
// signal handler may call it. It lets a frame being written end first; no frame is written after
// it. Does nothing when no terminal is held or it was put back already.
void RestoreTerminal() noexcept;
// The end of the hold, after RestoreTerminal: SIGQUIT and SIGABRT take their course as before.
void ReleaseTerminal();
// Around each write to the held terminal: false when it was put back, and nothing may be written.
bool BeginTerminalWrite();
void EndTerminalWrite();

// A thread of a front end, with the signals the program handles blocked in it: their handlers
// (which may put the terminal back) run on the program's own threads, never in the middle of a
// frame's write.
template <typename Body>
std::jthread ThreadWithoutSignals(Body body) {
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    std::jthread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace dsa98
