#include "app/signals.h"

#include <atomic>

#include "platform/frontend/terminal/terminal_front_end.h"

namespace dsa98 {

namespace {

// A signal handler can reach the program only through a lock-free atomic, so this is the one
// place with a pointer of its own: the key buffer of the run, while there is one.
std::atomic<KeyBuffer*> signalTarget{nullptr};

void OnInterrupt(int) {
  if (KeyBuffer* keys = signalTarget.load()) keys->RequestBreakFromSignal();
}

void OnTermination(int signal) {
  KeyBuffer* keys = signalTarget.load();
  if (keys != nullptr && keys->TerminationSignal() == 0) {
    keys->RequestTerminationFromSignal(signal);
    return;
  }
  // The second one, or one with no run to end: the signal takes its course now.
  TerminalFrontEnd::RestoreFromSignal();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

}  // namespace

void IgnoreWriteSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

SignalEndings::SignalEndings(KeyBuffer& keys) {
  signalTarget.store(&keys);
  for (Installed& entry : installed_) {
    // SIGTERM or SIGHUP ignored from the start (nohup) stays ignored. The break is the program's
    // own key and is taken even when the program was started with SIGINT ignored (a background
    // job of a shell without job control).
    struct sigaction current {};
    sigaction(entry.signal, nullptr, &current);
    if (entry.signal != SIGINT && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = entry.signal == SIGINT ? OnInterrupt : OnTermination;
    sigemptyset(&action.sa_mask);
    // A system call that a signal interrupts goes on: every wait of the run looks at the flags
    // on its own, and a second termination ends any wait that does not.
    action.sa_flags = SA_RESTART;
    entry.replaced = sigaction(entry.signal, &action, &entry.previous) == 0;
  }
}

SignalEndings::~SignalEndings() {
  for (Installed& entry : installed_)
    if (entry.replaced) sigaction(entry.signal, &entry.previous, nullptr);
  signalTarget.store(nullptr);
}

}  // namespace dsa98
