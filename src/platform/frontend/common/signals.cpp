#include "platform/frontend/common/signals.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>

namespace dsa98 {

namespace {

// A signal handler can reach the program only through lock-free atomics and what they guard, so
// this is the program's one place of global state: the key buffer of the run, while there is one,
// the count of its continuations, and the terminal a front end holds.
std::atomic<KeyBuffer*> signalTarget{nullptr};
std::atomic<uint32_t> resumes{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "a signal handler counts");

// How long a restore from a signal lets a frame being written end, and how long it offers the
// leave sequence to a terminal that takes nothing.
constexpr int kFrameEndWaitMs = 100;
constexpr int kLeaveWaitMs = 100;

// The signals that end the program where it stands (the termination signals end the run in
// order instead: the front end is given back as the run unwinds, and a second one restores).
constexpr std::array<int, 1> kRestoringSignals = {SIGABRT};

// The signals whose default action ends the process and that a program may catch, but for the
// break (SIGINT), the faults of the program itself (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS) and the two the program ignores (SIGPIPE, SIGXFSZ).
constexpr std::array<int, 11> kTerminationSignals = {SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                                     SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT};

// Set while a front end holds the terminal; `inFd` is -1 otherwise and is taken with an
// exchange, so that the terminal is put back once. `frameWriting` is set around each write of a
// frame, before the writer looks at `inFd`: the restore, which takes `inFd` first, then waits for
// that write to end, and no write starts after it.
struct TerminalRestore {
  std::atomic<int> inFd{-1};
  std::atomic<int> outFd{-1};
  std::atomic<bool> frameWriting{false};
  termios saved{};
  std::string_view leave;
  std::array<struct sigaction, kRestoringSignals.size()> previous{};
  std::array<bool, kRestoringSignals.size()> installed{};
};
TerminalRestore terminal;

void OnInterrupt(int) {
  if (KeyBuffer* keys = signalTarget.load()) keys->RequestBreakFromSignal();
}

// The signal takes its course now, as if the program had never handled it.
void TakeItsCourse(int signal, const struct sigaction* previous) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, previous ? previous : &fallback, nullptr);
  raise(signal);
}

void OnResume(int) { resumes.fetch_add(1, std::memory_order_relaxed); }

void OnTermination(int signal) {
  KeyBuffer* keys = signalTarget.load();
  if (keys != nullptr && keys->TerminationSignal() == 0) {
    keys->RequestTerminationFromSignal(signal);
    return;
  }
  // The second one, or one with no run to end.
  RestoreTerminal();
  TakeItsCourse(signal, nullptr);
}

void OnFatalSignal(int signal) {
  RestoreTerminal();
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
    if (kRestoringSignals[i] == signal) TakeItsCourse(signal, &terminal.previous[i]);
}

int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// Writes what the terminal takes within the wait: a terminal that nobody reads (a stalled ssh, a
// pseudo terminal whose reader is stopped) must not hold the program.
void WriteWithin(int fd, std::string_view bytes, int waitMs) {
  const int64_t end = MonotonicMilliseconds() + waitMs;
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    const int64_t left = end - MonotonicMilliseconds();
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && left > 0) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, static_cast<int>(left));
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::vector<int> TerminationSignals() {
  std::vector<int> signals(kTerminationSignals.begin(), kTerminationSignals.end());
  signals.push_back(SIGIO);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

const std::atomic<uint32_t>& ResumeCount() { return resumes; }

void IgnoreWriteSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

SignalEndings::SignalEndings(KeyBuffer& keys) {
  signalTarget.store(&keys);
  installed_.push_back({SIGINT});
  installed_.push_back({SIGCONT});
  for (int signal : TerminationSignals()) installed_.push_back({signal});
  for (Installed& entry : installed_) {
    // A termination signal ignored from the start (nohup) stays ignored. The break is the
    // program's own key and is taken even when the program was started with SIGINT ignored (a
    // background job of a shell without job control).
    struct sigaction current {};
    sigaction(entry.signal, nullptr, &current);
    if (entry.signal != SIGINT && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = entry.signal == SIGINT ? OnInterrupt : entry.signal == SIGCONT ? OnResume : OnTermination;
    sigemptyset(&action.sa_mask);
    // A system call that a signal interrupts goes on: every wait of the run looks at the flags
    // on its own, and a second termination ends any wait that does not.
    action.sa_flags = SA_RESTART;
    entry.replaced = sigaction(entry.signal, &action, &entry.previous) == 0;
  }
}

SignalEndings::~SignalEndings() {
  // The run has ended and made its status: from here to the exit, which follows at once, a signal
  // could only put its own status in the place of the one that says what was written.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (Installed& entry : installed_)
    if (entry.replaced) sigaction(entry.signal, entry.signal == SIGCONT ? &entry.previous : &ignore, nullptr);
  signalTarget.store(nullptr);
}

void HoldTerminal(int inFd, int outFd, const termios& saved, std::string_view leave) {
  terminal.saved = saved;
  terminal.leave = leave;
  terminal.outFd.store(outFd);
  terminal.inFd.store(inFd);
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
    struct sigaction current {};
    sigaction(kRestoringSignals[i], nullptr, &current);
    // A signal the program was told to ignore (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    terminal.installed[i] = sigaction(kRestoringSignals[i], &action, &terminal.previous[i]) == 0;
  }
}

void RestoreTerminal() noexcept {
  const int inFd = terminal.inFd.exchange(-1);
  if (inFd < 0) return;
  for (int waited = 0; waited < kFrameEndWaitMs && terminal.frameWriting.load(); ++waited) {
    timespec millisecond{0, 1'000'000};
    nanosleep(&millisecond, nullptr);
  }
  WriteWithin(terminal.outFd.load(), terminal.leave, kLeaveWaitMs);
  // Not TCSADRAIN: the output of a terminal that nobody reads never drains. The modes put back
  // are those of the input, so the leave sequence still waiting in the output is not touched.
  tcsetattr(inFd, TCSANOW, &terminal.saved);
}

void ReleaseTerminal() {
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
    if (terminal.installed[i]) sigaction(kRestoringSignals[i], &terminal.previous[i], nullptr);
    terminal.installed[i] = false;
  }
}

bool BeginTerminalWrite() {
  terminal.frameWriting.store(true);
  if (terminal.inFd.load() >= 0) return true;
  terminal.frameWriting.store(false);
  return false;
}

void EndTerminalWrite() { terminal.frameWriting.store(false); }

}  // namespace dsa98
