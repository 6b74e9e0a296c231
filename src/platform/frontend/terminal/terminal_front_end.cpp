#include "platform/frontend/terminal/terminal_front_end.h"

#include <algorithm>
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
#include "host/host_picture.h"
#include "host/host_readout.h"
#include "host/host_view.h"
#include "platform/frontend/common/signals.h"
#include "platform/frontend/terminal/host_terminal.h"
#include "platform/frontend/terminal/terminal_frame.h"
#include "platform/frontend/terminal/terminal_keys.h"
#include "platform/frontend/terminal/terminal_picture.h"
#include "render/renderer.h"
#include "runtime/host_error.h"

namespace dsa98 {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Mouse reports: buttons, motion with a button held, SGR's form.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// While the front end stops, how long its last frame may wait for a terminal that takes nothing.
constexpr int kLastFrameWaitMs = 1000;
// A frame between these is shown at once by terminals that know synchronized output; the others
// ignore them.
constexpr char kBeginFrame[] = "\x1b[?2026h";
constexpr char kEndFrame[] = "\x1b[?2026l";
// A picture is sent at most this often: a sixel or kitty picture of the screen is some tens of
// kilobytes, which a terminal takes its time to show.
constexpr auto kPictureInterval = std::chrono::milliseconds(100);
// Plain frames scroll the terminal: one a second at most.
constexpr auto kPlainInterval = std::chrono::seconds(1);

bool WindowSize(int fd, winsize& size) { return ioctl(fd, TIOCGWINSZ, &size) == 0; }

// The terminal lines a layout draws on: the screen's, the readout's and the waterfall's.
int LinesUsed(const TerminalLayout& layout) {
  return layout.screenLines + layout.readoutLines + layout.waterfallLines;
}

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

std::string MinimumSize() { return std::to_string(kMinTerminalColumns) + "x" + std::to_string(kMinTerminalLines); }

TerminalCheck CheckTerminal(int inFd, int outFd) {
  if (!isatty(inFd) || !isatty(outFd)) return {TerminalCheck::Lack::Terminal, {}};
  winsize size{};
  if (!WindowSize(outFd, size)) return {TerminalCheck::Lack::Size, {}};
  if (!TerminalFits(size.ws_col, size.ws_row))
    return {TerminalCheck::Lack::Room, std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row)};
  return {};
}

// The sequences that take the terminal over and give it back, for what it has.
std::string EnterSequence(const TerminalCapabilities& caps) {
  if (!caps.cursorAddressing) return {};
  std::string out = caps.alternateScreen ? "\x1b[?1049h" : "";
  out += "\x1b[?25l";
  out += kMouseOn;
  out += caps.colours != ColourDepth::None ? "\x1b[0;40m" : "\x1b[0m";
  return out + "\x1b[2J";
}

std::string LeaveSequence(const TerminalCapabilities& caps, TerminalGraphics graphics) {
  if (!caps.cursorAddressing) return "\r\n";
  std::string out = graphics == TerminalGraphics::Kitty ? kKittyDelete : "";
  out += kMouseOff;
  out += "\x1b[0m\x1b[?25h";
  // Without an alternate screen the last frame stays; the shell's prompt comes below it.
  out += caps.alternateScreen ? "\x1b[?1049l" : "\x1b[999;1H\r\n";
  return out;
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
      return "the terminal front end needs a terminal of at least " + MinimumSize() + " (this one is " + check.size +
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
    case TerminalCheck::Lack::Room: return "the terminal is " + check.size + " (needs " + MinimumSize() + ")";
  }
  return {};
}

TerminalFrontEnd::TerminalFrontEnd(InputRouter& input, const Clock& clock, int inFd, int outFd, Settings settings)
    : input_(input),
      inFd_(inFd),
      outFd_(outFd),
      host_(input.host()),
      caps_(CapabilitiesOf(settings.facts ? *settings.facts : FactsOfEnvironment())),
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
  AskTheTerminal(settings.graphics);
  leave_ = LeaveSequence(caps_, graphics_);
  HoldTerminal(inFd_, writeFd_, saved, leave_);
  WriteAll(EnterSequence(caps_));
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

// Asks for the graphics protocols and the cell size unless the option settled them; the answers
// are awaited for kAnswerTimeout at most. Keys typed meanwhile go to the key reader.
void TerminalFrontEnd::AskTheTerminal(TerminalGraphics asked) {
  graphics_ = caps_.cursorAddressing ? asked : TerminalGraphics::Braille;
  if (graphics_ == TerminalGraphics::Auto) graphics_ = TerminalGraphics::Braille;
  winsize size{};
  if (WindowSize(outFd_, size) && size.ws_col > 0 && size.ws_row > 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    cellWidth_ = size.ws_xpixel / size.ws_col;
    cellHeight_ = size.ws_ypixel / size.ws_row;
  }
  if (!caps_.cursorAddressing || asked == TerminalGraphics::Braille || asked == TerminalGraphics::None) return;
  TerminalAnswers answers;
  // Before the terminal is held, so written here and not through WriteAll; a terminal that takes
  // nothing now is not asked.
  for (std::string_view query = GraphicsQueries(); !query.empty();) {
    const ssize_t n = write(writeFd_, query.data(), query.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    query.remove_prefix(static_cast<std::size_t>(n));
  }
  const auto deadline = SteadyClock::now() + kAnswerTimeout;
  while (!answers.complete()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) break;
    pollfd in{inFd_, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(inFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    answers.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  typedEarly_ = answers.keys();
  graphics_ = ResolveGraphics(asked, answers);
  if (cellWidth_ == 0 && answers.cellWidth() > 0) {
    cellWidth_ = answers.cellWidth();
    cellHeight_ = answers.cellHeight();
  }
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
    // The last frame is drawn whole, whatever a picture's pace would hold back.
    lastFrame_ = !going;
    if (std::shared_ptr<const HandedFrame> frame = handover_.Newest()) Draw(*frame);
  }
}

// Waits for a change (or for a frame held back to be due) and then for the frame interval to be
// over; false once the front end stops.
bool TerminalFrontEnd::AwaitChange() {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, redrawAt_, [this] { return woken_ || stopping_; });
  changed_.wait_until(lock, pacer_.NextDue(), [this] { return stopping_; });
  woken_ = false;
  redrawAt_ = SteadyClock::time_point::max();
  pacer_.Shown(SteadyClock::now());
  return !stopping_;
}

// After a change of the terminal's size its content is anyone's guess: all of it is drawn anew.
bool TerminalFrontEnd::SizeChanged() {
  winsize size{};
  if (!WindowSize(outFd_, size) || (size.ws_col == shownColumns_ && size.ws_row == shownTerminalLines_)) return false;
  shownColumns_ = size.ws_col;
  shownTerminalLines_ = size.ws_row;
  shownLines_.clear();
  shownPicture_.reset();
  tooSmallShown_ = false;
  return true;
}

TerminalLayout TerminalFrontEnd::LayOut(const Screen& screen, const HostView* view, int readoutWanted) {
  const bool waterfall = view && view->waterfall;
  if (graphics_ == TerminalGraphics::Sixel && cellWidth_ > 0 && cellHeight_ > 0) {
    const int pictureLines = (kPixelHeight + cellHeight_ - 1) / cellHeight_;
    // A picture that reached the last line would scroll the terminal when the cursor passes it.
    if (kPixelWidth <= shownColumns_ * cellWidth_ && pictureLines < shownTerminalLines_)
      return LayOutBelowPicture(shownColumns_, shownTerminalLines_, pictureLines, readoutWanted, waterfall);
  }
  TerminalLayout layout = LayOutTerminal(shownColumns_, shownTerminalLines_, readoutWanted, waterfall);
  if (layout.sharedRow != 0) layout.sharedRow = sharedRow_ = ShareRows(screen, sharedRow_);
  return layout;
}

void TerminalFrontEnd::Draw(const HandedFrame& handed) {
  const Screen& screen = handed.screen;
  std::string frame = kBeginFrame;
  if (SizeChanged() && caps_.cursorAddressing) frame += caps_.colours != ColourDepth::None ? "\x1b[0;40m\x1b[2J" : "\x1b[0m\x1b[2J";
  // A screen that does not fit would wrap into a jumble: one notice instead, until it fits again
  // and the size change above draws everything anew.
  if (shownColumns_ != 0 && !TerminalFits(shownColumns_, shownTerminalLines_)) {
    if (tooSmallShown_) return;
    tooSmallShown_ = true;
    const std::string notice = "enlarge the terminal to " + MinimumSize();
    WriteAll(caps_.cursorAddressing ? frame + "\x1b[H\x1b[0m" + notice + kEndFrame : notice + "\r\n");
    return;
  }
  const std::shared_ptr<const HostView> view = ViewToDraw(handed, host_);
  // The readout as the layer has it now: the layout gives it as many of its lines as it can.
  const Readout readout = view ? ReadoutOf(*view, &screen) : Readout{};
  const TerminalLayout layout = LayOut(screen, view.get(), static_cast<int>(readout.lines.size()));
  if (!(layout == shownLayout_)) {
    // The readout's lines come and go: what the last layout showed below this one is erased.
    if (caps_.cursorAddressing && LinesUsed(layout) < LinesUsed(shownLayout_))
      frame += "\x1b[" + std::to_string(LinesUsed(layout) + 1) + ";1H" +
               (caps_.colours != ColourDepth::None ? "\x1b[0;40m\x1b[J" : "\x1b[0m\x1b[J");
    shownLines_.clear();
    shownPicture_.reset();  // a kitty picture is placed over the screen's cells of the layout
    shownLayout_ = layout;
    std::lock_guard lock(mutex_);
    mouseLayout_ = layout;
    mousePlot_ = view && view->plot.plotHeight > 0 ? view->plot : AnalyzerPlot();
  }
  std::vector<std::string> lines;
  const bool picture = layout.picture;
  bool changed = false;
  if (picture || graphics_ == TerminalGraphics::Kitty) changed = AddPicture(screen, view.get(), layout, frame);
  if (!picture) AddScreenLines(screen, view.get(), layout, lines);
  else lines.resize(static_cast<std::size_t>(layout.screenLines));
  if (view) AddLinesBelow(*view, readout, layout, lines);
  if (!caps_.cursorAddressing) {
    WritePlainFrame(lines);
    return;
  }
  shownLines_.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i] == shownLines_[i]) continue;
    frame += lines[i];
    shownLines_[i] = std::move(lines[i]);
    changed = true;
  }
  if (!changed) return;
  frame += kEndFrame;
  WriteAll(frame);
}

// The screen's lines as text: the help while it is shown, else characters over the dots.
void TerminalFrontEnd::AddScreenLines(const Screen& screen, const HostView* view, const TerminalLayout& layout,
                                      std::vector<std::string>& lines) {
  if (view && view->helpShown) {
    for (int line = 1; line <= layout.screenLines; ++line)
      lines.push_back(ComposeHelpLine(*view, line, layout.screenColumns(), caps_));
    return;
  }
  // Braille, also for sixel where the picture does not fit (or the cell's size is not known).
  const RgbImage* plane = nullptr;
  if (graphics_ == TerminalGraphics::Braille || graphics_ == TerminalGraphics::Sixel) {
    if (view) PaintHostPlane(screen, *view, plane_);
    else PaintPlane(screen, plane_);
    plane = &plane_;
  }
  std::optional<ScreenOverride> override;
  if (view && layout.scale == 1) override = HostScreenOverride(screen, *view);
  std::vector<TerminalLine> cells =
      ComposeScreenLines(screen, plane, layout, caps_, override ? &*override : nullptr);
  if (view) PutHostText(screen, *view, layout, cells);
  for (int line = 1; line <= layout.screenLines; ++line) lines.push_back(EncodeLine(cells[line - 1], line, caps_));
}

// The picture of the screen, sixel (the whole screen) or kitty (the pixel plane under the text),
// when it has changed and a picture interval has passed; one held back is drawn when it is due.
bool TerminalFrontEnd::AddPicture(const Screen& screen, const HostView* view, const TerminalLayout& layout,
                                  std::string& frame) {
  RgbImage picture = view ? HostPlanePicture(screen, *view) : PlanePicture(screen);
  if (graphics_ == TerminalGraphics::Sixel) {
    RgbImage composed(kPixelWidth, kPixelHeight);
    ComposeFrame(screen, composed.frame());
    if (view) DrawHostOverlay(*view, composed);
    picture = std::move(composed);
  }
  const bool helpOver = graphics_ == TerminalGraphics::Kitty && view && view->helpShown;
  if (helpOver) {
    if (kittyShown_) frame += kKittyDelete;
    const bool was = kittyShown_;
    kittyShown_ = false;
    shownPicture_.reset();
    return was;
  }
  if (shownPicture_ && shownPicture_->bytes().size() == picture.bytes().size() &&
      std::equal(picture.bytes().begin(), picture.bytes().end(), shownPicture_->bytes().begin()))
    return false;
  const auto now = SteadyClock::now();
  if (now - pictureShownAt_ < kPictureInterval && !lastFrame_) {
    std::lock_guard lock(mutex_);
    redrawAt_ = std::min(redrawAt_, pictureShownAt_ + kPictureInterval);
    return false;
  }
  frame += "\x1b[1;1H";
  frame += graphics_ == TerminalGraphics::Sixel ? SixelOf(picture)
                                                : KittyOf(picture, layout.screenColumns(), layout.screenLines);
  kittyShown_ = graphics_ == TerminalGraphics::Kitty;
  pictureShownAt_ = now;
  shownPicture_ = std::move(picture);
  return true;
}

void TerminalFrontEnd::AddLinesBelow(const HostView& view, const Readout& readout, const TerminalLayout& layout,
                                     std::vector<std::string>& lines) {
  for (std::string& line : ComposeReadoutRows(readout, layout.readoutTop, layout.readoutLines, caps_))
    lines.push_back(std::move(line));
  for (int line = 0; line < layout.waterfallLines; ++line)
    lines.push_back(ComposeWaterfallLine(view, layout, line, layout.waterfallTop + line, caps_));
}

// Without cursor addressing: the whole frame as lines, when it has changed and a plain interval
// has passed since the last.
void TerminalFrontEnd::WritePlainFrame(const std::vector<std::string>& lines) {
  if (lines == shownLines_) return;
  const auto now = SteadyClock::now();
  if (now - pictureShownAt_ < kPlainInterval && !lastFrame_) {
    std::lock_guard lock(mutex_);
    redrawAt_ = std::min(redrawAt_, pictureShownAt_ + kPlainInterval);
    return;
  }
  pictureShownAt_ = now;
  std::string text = "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  WriteAll(text);
  shownLines_ = lines;
}

void TerminalFrontEnd::WriteAll(const std::string& bytes) {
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
  TerminalKeyDecoder decoder([this](int column, int line) { return PlotColumnAt(column, line); });
  if (!typedEarly_.empty()) input_.Take(decoder.Feed(typedEarly_));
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

std::optional<int> TerminalFrontEnd::PlotColumnAt(int column, int line) {
  std::lock_guard lock(mutex_);
  if (mouseLayout_.picture) return dsa98::PlotColumnAt(mouseLayout_, mousePlot_, column, line, cellWidth_, cellHeight_);
  return dsa98::PlotColumnAt(mouseLayout_, mousePlot_, column, line);
}

void TerminalFrontEnd::TakeScreenshots() {
  if (std::shared_ptr<const HandedFrame> frame = handover_.Newest()) host_->QueueScreenshots(frame->screen);
}

}  // namespace dsa98
