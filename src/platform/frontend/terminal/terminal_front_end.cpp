#include "platform/frontend/terminal/terminal_front_end.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/host_layer.h"
#include "platform/frontend/common/signals.h"
#include "platform/frontend/terminal/host_terminal.h"
#include "platform/frontend/terminal/terminal_frame.h"
#include "platform/frontend/terminal/terminal_keys.h"
#include "platform/frontend/terminal/terminal_kind.h"
#include "runtime/host_error.h"

namespace dsa98 {

namespace {

// Alternate screen, cursor hidden, the whole terminal black.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[0;40m\x1b[2J";
// Attributes reset, cursor shown, main screen back.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
// A terminal without an alternate screen is cleared; at the end the screen stays, and the cursor
// goes to a line of its own below it.
constexpr char kEnterPlain[] = "\x1b[H\x1b[2J";
constexpr char kLeavePlain[] = "\x1b[999;1H\r\n";
// While the front end stops, how long its last frame may wait for a terminal that takes nothing.
constexpr int kLastFrameWaitMs = 1000;
// A frame between these is shown at once by terminals that know synchronized output; the others
// ignore them.
// The readout takes at most this many of the rows below the screen.
constexpr int kTerminalReadoutRows = 10;

constexpr char kBeginFrame[] = "\x1b[?2026h";
constexpr char kEndFrame[] = "\x1b[?2026l";

bool WindowSize(int fd, winsize& size) { return ioctl(fd, TIOCGWINSZ, &size) == 0; }

// The terminal opened anew, for writing without waiting: a description of its own, so that the
// flag does not change the standard output that the shell and other programs share. A terminal
// that cannot be opened so is written through the descriptor as it is.
int OpenWithoutWaiting(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int opened = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (opened >= 0 && isatty(opened)) return opened;
  if (opened >= 0) close(opened);
  return fd;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// What the descriptors lack for the front end, found once for both ways of saying it.
struct TerminalCheck {
  enum class Lack { Nothing, Terminal, Size, Room };
  Lack lack = Lack::Nothing;
  std::string size;  // "70x20", for Room
};

TerminalCheck CheckTerminal(int inFd, int outFd) {
  if (!isatty(inFd) || !isatty(outFd)) return {TerminalCheck::Lack::Terminal, {}};
  winsize size{};
  if (!WindowSize(outFd, size)) return {TerminalCheck::Lack::Size, {}};
  if (size.ws_col < kTextColumns || size.ws_row < kTextRows)
    return {TerminalCheck::Lack::Room, std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row)};
  return {};
}

}  // namespace

std::string TerminalFrontEnd::Unusable(int inFd, int outFd) {
  const TerminalCheck check = CheckTerminal(inFd, outFd);
  switch (check.lack) {
    case TerminalCheck::Lack::Nothing: return {};
    case TerminalCheck::Lack::Terminal:
      return "the terminal front end needs a terminal for its input and output; use --display headless";
    case TerminalCheck::Lack::Size:
      return "the terminal front end cannot learn the size of the terminal; use --display headless";
    case TerminalCheck::Lack::Room:
      return "the terminal front end needs a terminal of at least 80x25 (this one is " + check.size +
             "); use --display headless";
  }
  return {};
}

std::string TerminalFrontEnd::WhyNot(int inFd, int outFd) {
  const TerminalCheck check = CheckTerminal(inFd, outFd);
  switch (check.lack) {
    case TerminalCheck::Lack::Nothing: return {};
    case TerminalCheck::Lack::Terminal: return "no terminal";
    case TerminalCheck::Lack::Size: return "the terminal's size is unknown";
    case TerminalCheck::Lack::Room: return "the terminal is " + check.size + " (needs 80x25)";
  }
  return {};
}

TerminalFrontEnd::TerminalFrontEnd(InputRouter& input, const Clock& clock, int inFd, int outFd)
    : input_(input), inFd_(inFd), outFd_(outFd), kind_(KindOfTerminal(std::getenv("TERM"))), host_(input.host()),
      handover_(input.keys(), clock, host_, [this] { Wake(); }) {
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
  writeFd_ = OpenWithoutWaiting(outFd_);
  HoldTerminal(inFd_, writeFd_, saved, kind_.alternateScreen ? kLeave : kLeavePlain);
  WriteAll(kind_.alternateScreen ? kEnter : kEnterPlain);
  // Whatever the layer takes in (a sweep, a key) may change what is shown.
  if (host_) host_->SetOnChange([this] { Wake(); });
  input_.SetScreenshots([this] { TakeScreenshots(); });
  try {
    StartThreads();
  } catch (...) {
    StopThreads();
    input_.SetScreenshots(nullptr);
    if (host_) host_->SetOnChange(nullptr);
    RestoreTerminal();
    ReleaseTerminal();
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    if (writeFd_ != outFd_) close(writeFd_);
    throw HostError(HostErrorKind::Device, "the terminal front end cannot start its key reader and its drawing");
  }
}

TerminalFrontEnd::~TerminalFrontEnd() {
  StopThreads();
  input_.SetScreenshots(nullptr);
  if (host_) host_->SetOnChange(nullptr);
  close(wakeFds_[0]);
  close(wakeFds_[1]);
  // The same steps as from a signal; done once, whoever comes first.
  RestoreTerminal();
  ReleaseTerminal();
  if (writeFd_ != outFd_) close(writeFd_);
}

void TerminalFrontEnd::StartThreads() {
  reader_ = ThreadWithoutSignals([this] { ReadKeys(); });
  drawer_ = ThreadWithoutSignals([this] { DrawUntilStopped(); });
}

// The drawing thread first shows the newest screen.
void TerminalFrontEnd::StopThreads() {
  if (drawer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_one();
    drawer_.join();
  }
  if (reader_.joinable()) {
    const char stop = 0;
    while (write(wakeFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
  }
}

// On any thread: a new frame, or a change of the host layer.
void TerminalFrontEnd::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_one();
}

// ---- The drawing thread's side ----

bool TerminalFrontEnd::Stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

// Draws the newest screen with the host layer as it is now, whenever either changes, until the
// front end stops; the changes within a frame interval are drawn together.
void TerminalFrontEnd::DrawUntilStopped() {
  for (bool going = true; going;) {
    going = AwaitChange();
    if (std::shared_ptr<const HandedFrame> frame = handover_.Newest()) Draw(*frame);
  }
}

// Waits for a change and then for the frame interval to be over; false once the front end stops.
bool TerminalFrontEnd::AwaitChange() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return woken_ || stopping_; });
  changed_.wait_until(lock, pacer_.NextDue(), [this] { return stopping_; });
  woken_ = false;
  pacer_.Shown(std::chrono::steady_clock::now());
  return !stopping_;
}

void TerminalFrontEnd::Draw(const HandedFrame& handed) {
  const Screen& screen = handed.screen;
  // After a change of the terminal's size its content is anyone's guess: all of it is drawn anew.
  std::string frame = kBeginFrame;
  winsize size{};
  if (WindowSize(outFd_, size) && (size.ws_col != shownColumns_ || size.ws_row != shownLines_)) {
    shownColumns_ = size.ws_col;
    shownLines_ = size.ws_row;
    frame += "\x1b[0;40m\x1b[2J";
    for (std::string& row : shownRows_) row.clear();
    shownReadout_.clear();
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
  const std::shared_ptr<const HostView> view = ViewToDraw(handed, host_);
  for (int row = 1; row <= kTextRows; ++row) {
    std::string text = view ? ComposeHostTerminalRow(screen, *view, row) : ComposeTerminalRow(screen, row);
    if (text == shownRows_[row - 1]) continue;
    frame += text;
    shownRows_[row - 1] = std::move(text);
    changed = true;
  }
  // The readout on the rows the terminal has below the screen.
  const int readoutRows = view ? std::min(std::max(shownLines_ - kTextRows, 0), kTerminalReadoutRows) : 0;
  const std::vector<std::string> readout =
      view ? ComposeReadoutRows(*view, screen, kTextRows + 1, readoutRows) : std::vector<std::string>{};
  shownReadout_.resize(readout.size());
  for (std::size_t line = 0; line < readout.size(); ++line) {
    if (readout[line] == shownReadout_[line]) continue;
    frame += readout[line];
    shownReadout_[line] = readout[line];
    changed = true;
  }
  if (!changed) return;
  frame += kEndFrame;
  WriteAll(frame);
}

void TerminalFrontEnd::WriteAll(const std::string& frame) {
  const std::string plain = kind_.colours ? std::string() : WithoutColours(frame);
  const std::string& bytes = kind_.colours ? frame : plain;
  std::size_t done = 0;
  int waitedWhileStopping = 0;
  while (!outputBroken_ && done < bytes.size()) {
    // A terminal put back from a signal gets no frame after it.
    if (!BeginTerminalWrite()) return;
    ssize_t n = write(writeFd_, bytes.data() + done, bytes.size() - done);
    EndTerminalWrite();
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal that nobody reads (a stalled ssh) is waited for while the run goes on; once
      // the front end stops, for a moment only, so that the program can end.
      constexpr int kLookMs = 100;
      if (Stopping() && (waitedWhileStopping += kLookMs) > kLastFrameWaitMs) return;
      pollfd out{writeFd_, POLLOUT, 0};
      poll(&out, 1, kLookMs);
    } else {
      // The terminal is gone; the program goes on without a picture until it ends.
      outputBroken_ = true;
    }
  }
}

// ---- The key reader's side ----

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
    input_.Take(decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n))));
  }
}

void TerminalFrontEnd::TakeScreenshots() {
  if (std::shared_ptr<const HandedFrame> frame = handover_.Newest()) host_->QueueScreenshots(frame->screen);
}

}  // namespace dsa98
