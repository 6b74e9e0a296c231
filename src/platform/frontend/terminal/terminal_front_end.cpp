#include "platform/frontend/terminal/terminal_front_end.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/clock.h"
#include "runtime/host_error.h"
#include "host/host_layer.h"
#include "platform/frontend/terminal/host_terminal.h"
#include "platform/frontend/terminal/terminal_frame.h"
#include "platform/frontend/terminal/terminal_keys.h"

namespace dsa98 {

namespace {

constexpr std::chrono::milliseconds kFrameInterval{16};
constexpr std::chrono::milliseconds kVirtualClockWait{20};
// How long a restore from a signal lets a frame being written end, should the terminal not take it.
constexpr int kFrameEndWaitMs = 100;

// Alternate screen, cursor hidden, the whole terminal black.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[0;40m\x1b[2J";
// Attributes reset, cursor shown, main screen back.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
// A frame between these is shown at once by terminals that know synchronized output; the others
// ignore them.
constexpr char kBeginFrame[] = "\x1b[?2026h";
constexpr char kEndFrame[] = "\x1b[?2026l";

// The signals that end the program where it stands. SIGTERM and SIGHUP end the run in order
// instead (the front end is given back as the run unwinds); the one who handles them puts the
// terminal back with RestoreFromSignal when a second one cannot wait for that.
constexpr std::array<int, 2> kRestoringSignals = {SIGQUIT, SIGABRT};

// The program's only global state of the front end: what a signal handler needs to put the
// terminal back, since a handler cannot reach the front end object. Set while a front end holds
// the terminal (one at a time); `inFd` is -1 otherwise and is taken with an exchange, so that the
// terminal is put back once. `frameWriting` is set around each write of a frame, before the
// drawing thread looks at `inFd`: the restore, which takes `inFd` first, then waits for that
// write to end, and no write starts after it.
struct SignalRestore {
  std::atomic<int> inFd{-1};
  std::atomic<int> outFd{-1};
  std::atomic<bool> frameWriting{false};
  termios saved{};
  std::array<struct sigaction, kRestoringSignals.size()> previous{};
  std::array<bool, kRestoringSignals.size()> installed{};
};
SignalRestore signalRestore;

void OnFatalSignal(int signal) {
  TerminalFrontEnd::RestoreFromSignal();
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
    if (kRestoringSignals[i] == signal) sigaction(signal, &signalRestore.previous[i], nullptr);
  raise(signal);
}

void InstallSignalHandlers() {
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
    struct sigaction current {};
    sigaction(kRestoringSignals[i], nullptr, &current);
    // A signal the program was told to ignore (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    signalRestore.installed[i] = sigaction(kRestoringSignals[i], &action, &signalRestore.previous[i]) == 0;
  }
}

void RemoveSignalHandlers() {
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
    if (signalRestore.installed[i]) sigaction(kRestoringSignals[i], &signalRestore.previous[i], nullptr);
    signalRestore.installed[i] = false;
  }
}

// A thread of the front end, with the signals the program handles blocked in it: their handlers
// (which may put the terminal back) run on the program's own threads, never in the middle of a
// frame's write.
template <typename Body>
std::thread FrontEndThread(Body body) {
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

bool WindowSize(int fd, winsize& size) { return ioctl(fd, TIOCGWINSZ, &size) == 0; }

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string TerminalFrontEnd::Unusable(int inFd, int outFd) {
  if (!isatty(inFd) || !isatty(outFd))
    return "the terminal front end needs a terminal for its input and output; use --display headless";
  winsize size{};
  if (!WindowSize(outFd, size))
    return "the terminal front end cannot learn the size of the terminal; use --display headless";
  if (size.ws_col < kTextColumns || size.ws_row < kTextRows)
    return "the terminal front end needs a terminal of at least 80x25 (this one is " +
           std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) + "); use --display headless";
  return {};
}

std::string TerminalFrontEnd::WhyNot(int inFd, int outFd) {
  if (!isatty(inFd) || !isatty(outFd)) return "no terminal";
  winsize size{};
  if (!WindowSize(outFd, size)) return "the terminal's size is unknown";
  if (size.ws_col < kTextColumns || size.ws_row < kTextRows)
    return "the terminal is " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) + " (needs 80x25)";
  return {};
}

TerminalFrontEnd::TerminalFrontEnd(KeyBuffer& keys, const Clock& clock, int inFd, int outFd, HostLayer* host)
    : keys_(keys), realClock_(clock.IsReal()), inFd_(inFd), outFd_(outFd), host_(host),
      back_(std::make_unique<TerminalFrame>()), handed_(std::make_unique<TerminalFrame>()),
      drawing_(std::make_unique<TerminalFrame>()) {
  if (std::string reason = Unusable(inFd, outFd); !reason.empty()) throw HostError(HostErrorKind::Usage, reason);
  termios saved{};
  if (tcgetattr(inFd_, &saved) != 0)
    throw HostError(HostErrorKind::Device, Errno("the terminal front end cannot read the terminal's settings"));
  if (pipe2(wakeFds_, O_CLOEXEC) != 0)
    throw HostError(HostErrorKind::Device, Errno("the terminal front end cannot start its key reader"));

  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(inFd_, TCSADRAIN, &raw) != 0) {
    std::string message = Errno("the terminal front end cannot switch the terminal to raw mode");
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    throw HostError(HostErrorKind::Device, message);
  }
  signalRestore.saved = saved;
  signalRestore.outFd.store(outFd_);
  signalRestore.inFd.store(inFd_);
  InstallSignalHandlers();
  WriteAll(kEnter);
  try {
    StartThreads();
  } catch (...) {
    StopThreads();
    RemoveSignalHandlers();
    RestoreFromSignal();
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    throw HostError(HostErrorKind::Device, "the terminal front end cannot start its key reader and its drawing");
  }
}

TerminalFrontEnd::~TerminalFrontEnd() {
  StopThreads();
  close(wakeFds_[0]);
  close(wakeFds_[1]);
  RemoveSignalHandlers();
  // The same steps as from a signal; the exchange inside makes sure they are done once.
  RestoreFromSignal();
}

void TerminalFrontEnd::StartThreads() {
  reader_ = FrontEndThread([this] { ReadKeys(); });
  drawer_ = FrontEndThread([this] { DrawHandedOver(); });
}

// The drawing thread first shows the screen handed over last.
void TerminalFrontEnd::StopThreads() {
  if (drawer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    handedOver_.notify_one();
    drawer_.join();
  }
  if (reader_.joinable()) {
    const char stop = 0;
    while (write(wakeFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
  }
}

void TerminalFrontEnd::RestoreFromSignal() noexcept {
  int inFd = signalRestore.inFd.exchange(-1);
  if (inFd < 0) return;
  for (int waited = 0; waited < kFrameEndWaitMs && signalRestore.frameWriting.load(); ++waited) {
    timespec millisecond{0, 1'000'000};
    nanosleep(&millisecond, nullptr);
  }
  int outFd = signalRestore.outFd.load();
  const char* at = kLeave;
  std::size_t left = sizeof kLeave - 1;
  while (left > 0) {
    ssize_t n = write(outFd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  tcsetattr(inFd, TCSADRAIN, &signalRestore.saved);
}

// ---- The analyzer's side ----

void TerminalFrontEnd::AwaitKeys(Turn) {
  if (lastScreen_ && screenshotsDue_ > 0) TakeScreenshots(*lastScreen_);
  if ((pending_ || HostChanged()) && lastScreen_) HandOver(*lastScreen_);
  if (!realClock_) keys_.WaitForKey(kVirtualClockWait);
}

bool TerminalFrontEnd::HostChanged() const { return host_ && host_->version() != handedHostVersion_; }

void TerminalFrontEnd::Present(const Screen& screen) {
  lastScreen_ = &screen;
  if (screenshotsDue_ > 0) TakeScreenshots(screen);
  // On the real clock the console already shows the screen at most every 16 ms between turns;
  // a frame held back here might then wait a whole acquisition. On the virtual clock sweeps
  // follow each other faster than frames can be drawn.
  if (!realClock_ && std::chrono::steady_clock::now() - lastHandOver_ < kFrameInterval) {
    pending_ = true;
    return;
  }
  HandOver(screen);
}

// The copy is made outside the lock; the drawing thread waits for the lock only while the
// buffers are swapped.
void TerminalFrontEnd::HandOver(const Screen& screen) {
  pending_ = false;
  lastHandOver_ = std::chrono::steady_clock::now();
  // The drawing thread takes the host layer's view when it draws, this version or a later one.
  if (host_) handedHostVersion_ = host_->version();
  back_->screen = screen;
  {
    std::lock_guard lock(mutex_);
    std::swap(back_, handed_);
    fresh_ = true;
  }
  handedOver_.notify_one();
}

// ---- The drawing thread's side ----

// Draws the newest screen handed over, each once, until the front end stops; screens handed over
// while one is drawn are skipped but the last.
void TerminalFrontEnd::DrawHandedOver() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      handedOver_.wait(lock, [this] { return fresh_ || stopping_; });
      if (!fresh_) return;
      std::swap(handed_, drawing_);
      fresh_ = false;
    }
    Draw(drawing_->screen);
  }
}

void TerminalFrontEnd::Draw(const Screen& screen) {
  // After a change of the terminal's size its content is anyone's guess: all of it is drawn anew.
  std::string frame = kBeginFrame;
  winsize size{};
  if (WindowSize(outFd_, size) && (size.ws_col != shownColumns_ || size.ws_row != shownLines_)) {
    shownColumns_ = size.ws_col;
    shownLines_ = size.ws_row;
    frame += "\x1b[0;40m\x1b[2J";
    for (std::string& row : shownRows_) row.clear();
    for (std::string& row : shownReadout_) row.clear();
    tooSmallShown_ = false;
  }
  // A screen that does not fit would wrap into a jumble: one notice instead, until it fits again
  // and the size change above draws everything anew.
  if (shownColumns_ != 0 && (shownColumns_ < kTextColumns || shownLines_ < kTextRows)) {
    if (tooSmallShown_) return;
    tooSmallShown_ = true;
    WriteAll(frame + "\x1b[H\x1b[0;37;40menlarge the terminal to 80x25" + kEndFrame);
    return;
  }
  bool changed = false;
  std::shared_ptr<const HostView> view;
  if (host_) view = host_->View();
  for (int row = 1; row <= kTextRows; ++row) {
    std::string text = view ? ComposeHostTerminalRow(screen, *view, row) : ComposeTerminalRow(screen, row);
    if (text == shownRows_[row - 1]) continue;
    frame += text;
    shownRows_[row - 1] = std::move(text);
    changed = true;
  }
  // The readout on the rows the terminal has below the screen.
  for (int line = 0; view && line < kReadoutLines && kTextRows + 1 + line <= shownLines_; ++line) {
    std::string text = ComposeReadoutRow(*view, line, kTextRows + 1 + line);
    if (text == shownReadout_[line]) continue;
    frame += text;
    shownReadout_[line] = std::move(text);
    changed = true;
  }
  if (!changed) return;
  frame += kEndFrame;
  WriteAll(frame);
}

void TerminalFrontEnd::WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (!outputBroken_ && done < bytes.size()) {
    signalRestore.frameWriting.store(true);
    // A terminal put back from a signal gets no frame after it.
    if (signalRestore.inFd.load() < 0) {
      signalRestore.frameWriting.store(false);
      return;
    }
    ssize_t n = write(outFd_, bytes.data() + done, bytes.size() - done);
    signalRestore.frameWriting.store(false);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{outFd_, POLLOUT, 0};
      poll(&out, 1, 100);
    } else {
      // The terminal is gone; the program goes on without a picture until it ends.
      outputBroken_ = true;
    }
  }
}

void TerminalFrontEnd::ReadKeys() {
  TerminalKeyDecoder decoder;
  bool inputOpen = true;
  for (;;) {
    pollfd fds[2] = {{wakeFds_[0], POLLIN, 0}, {inFd_, static_cast<short>(inputOpen ? POLLIN : 0), 0}};
    if (poll(fds, inputOpen ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (!inputOpen || fds[1].revents == 0) continue;
    char buffer[256];
    ssize_t n = read(inFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // The terminal hung up: no key will come any more.
      inputOpen = false;
      continue;
    }
    for (const TerminalInput& input : decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
      if (input.kind == TerminalInput::Kind::Break) keys_.RequestBreak();
      else if (host_ && host_->ConsumedByHelp()) continue;  // the key only takes the help away
      else if (input.kind == TerminalInput::Kind::Host) TakeHostKey(input.command);
      else keys_.Push(input.key);
    }
  }
}

// On the key reader's thread: the layer takes the key; the screenshots need the screen, which
// only the program's thread may read, and are taken there at its next showing.
void TerminalFrontEnd::TakeHostKey(HostCommand command) {
  if (host_ && host_->Apply(command)) ++screenshotsDue_;
}

void TerminalFrontEnd::TakeScreenshots(const Screen& screen) {
  for (; screenshotsDue_ > 0; --screenshotsDue_)
    if (host_) host_->QueueScreenshots(screen);
}

}  // namespace dsa98
