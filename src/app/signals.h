// How signals end a run.
//
// SIGINT is the break, as Ctrl+C is (a terminal in raw mode delivers Ctrl+C as a key instead).
// SIGTERM and SIGHUP end the run: its next break check unwinds it by the way of the break, but
// without the break's "*Break*" and key wait; the unsaved TEST.PRN is removed, the captures are
// written, the front end gives the terminal back, and the status is 128 + the signal's number.
// A second one while the run is ending ends the program at once, the terminal put back first.
// SIGTERM or SIGHUP that the program was started with ignored (nohup) stays ignored.
#pragma once

#include <csignal>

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

}  // namespace dsa98
