// Every signal the program handles, and the little state a signal handler may reach, in one place.
//
// SIGINT is the break, as Ctrl+C is (a terminal in raw mode delivers Ctrl+C as a key instead).
// Every other signal that would end the program and can be caught (SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT, SIGIO and the
// real-time signals) ends the run: its next break check unwinds it by the way of the break, but
// without the break's "*Break*" and key wait; the unsaved TEST.PRN is removed, the captures are
// written, the front end gives the terminal back, and the status is 128 + the signal's number.
// A second one while the run is ending ends the program at once, the terminal put back first.
// One that the program was started with ignored (nohup) stays ignored.
// SIGABRT (a fault of the program) ends it where it stands; while a terminal front end holds the
// terminal, it puts it back first. SIGCONT is counted: a calibration of the delay that a stop
// came into is measured again.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string_view>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

#include "console/keyboard.h"

namespace dsa98 {

// For the whole process, from its start: a write beyond the file size limit (ulimit -f) or into a
// pipe without a reader fails with its error (EFBIG: the disk-full error of the save; EPIPE)
// instead of killing the program without its report and with its temporary file left behind.
void IgnoreWriteSignals();

// The signals that end the run as SIGTERM does.
std::vector<int> TerminationSignals();

// How often the program has been continued after a stop (SIGCONT) while a SignalEndings lived.
const std::atomic<uint32_t>& ResumeCount();

class SignalEndings {
 public:
  // From here on SIGINT and the termination signals go to this key buffer, and SIGCONT is counted.
  explicit SignalEndings(KeyBuffer& keys);
  // The end of the run: SIGINT and the termination signals are ignored until the program exits.
  ~SignalEndings();
  SignalEndings(const SignalEndings&) = delete;
  SignalEndings& operator=(const SignalEndings&) = delete;

 private:
  struct Installed {
    int signal;
    bool replaced = false;
    struct sigaction previous {};
  };
  std::vector<Installed> installed_;
};

// The terminal a front end holds in raw mode (one at a time), as a signal handler puts it back:
// `leave` written to outFd (a literal: it must outlive the hold), then the saved modes set on
// inFd. outFd should not block (O_NONBLOCK): a terminal that nobody reads takes no more bytes, and
// the restore must not wait for it. From here on SIGABRT puts it back before it takes its course.
void HoldTerminal(int inFd, int outFd, const termios& saved, std::string_view leave);
// Puts the held terminal back, once; only write(2), poll(2), tcsetattr(3) and nanosleep(2), so
// that a signal handler may call it, and never for long: it lets a frame being written end first
// (100 ms at most), gives the leave sequence 100 ms to be taken, and sets the modes without
// waiting for the output to drain. No frame is written after it. Does nothing when no terminal is
// held or it was put back already.
void RestoreTerminal() noexcept;
// The end of the hold, after RestoreTerminal: SIGABRT takes its course as before.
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
  for (int signal : TerminationSignals()) sigaddset(&blocked, signal);
  for (int signal : {SIGINT, SIGABRT, SIGCONT}) sigaddset(&blocked, signal);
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
