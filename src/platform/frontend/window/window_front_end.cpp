#include "platform/frontend/window/window_front_end.h"

#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "host/host_layer.h"
#include "host/host_picture.h"
#include "platform/frontend/window/window_picture.h"
#include "platform/frontend/window/window_renderer.h"
#include "platform/frontend/window/window_x11.h"
#include "render/renderer.h"

namespace dsa98 {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kTitleShown{3000};
// The longest the window's thread sleeps without an event; every change of the picture wakes it
// sooner, so this only bounds how long a lost wake-up could go unnoticed.
constexpr int kLongestSleepMs = 250;
constexpr char kTitle[] = "dsa98";

int MillisecondsUntil(steady_clock::time_point when, steady_clock::time_point now) {
  return static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<milliseconds>(when - now).count() + 1));
}

int64_t MillisecondsSince(steady_clock::time_point when, steady_clock::time_point now) {
  return std::chrono::duration_cast<milliseconds>(now - when).count();
}

std::string NamedDisplay() {
  if (const char* x = std::getenv("DISPLAY"); x && *x) return x;
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) return wayland;
  return {};
}

}  // namespace

WindowDisplay::WindowDisplay() {
  // Ctrl+C from the terminal that started the program stays the program's break; SDL would make
  // it a request to quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!NamesADisplay()) throw WindowUnavailable("no display");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string display = NamedDisplay();
  // The driver of the display named, so that a display that cannot be opened is reported as
  // such and SDL does not go on trying others.
  const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  if ((!driver || !*driver) && (x11 || !display.empty())) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  // Before SDL's driver sets its own handler of X errors, which hands on the others to this one.
  ForgiveLateWakeUps();
  const bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // When the named display cannot be opened SDL falls back on drivers that show nothing, unless
  // the environment asked for one of them itself (the tests do).
  const char* chosen = opened ? SDL_GetCurrentVideoDriver() : nullptr;
  const bool invisible = chosen && (std::strcmp(chosen, "offscreen") == 0 || std::strcmp(chosen, "dummy") == 0);
  if (opened && (!invisible || (driver && *driver))) return;
  std::string reason = "the display " + (display.empty() ? std::string(driver) : display) + " cannot be opened";
  if (const char* error = SDL_GetError(); !opened && error && *error) reason += std::string(" (") + error + ")";
  SDL_Quit();
  throw WindowUnavailable(reason);
}

WindowDisplay::~WindowDisplay() {
  if (WindowLost()) return;  // as below: the display may answer no more
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<WindowDisplay> display, InputRouter& input, const Clock& clock,
                               WindowSettings settings)
    : display_(std::move(display)), input_(input), settings_(settings), host_(input.host()),
      pictureHeight_(host_ ? HostPictureHeight(host_->settings().waterfall) : kPixelHeight),
      layout_{kPixelWidth, pictureHeight_, settings.monitorAspect, settings.anyScale},
      handover_(input.keys(), clock, host_, [this] { Wake(); }),
      shown_(std::make_shared<const HandedFrame>(Screen{}, false, nullptr)), rgb_(kPixelWidth, pictureHeight_) {
  OpenWindow();
  PlaceWindow();
  SDL_ShowWindow(window_);
  SDL_StartTextInput();
  // Whatever the layer takes in (a sweep, a key) may change the picture.
  if (host_) host_->SetOnChange([this] { Wake(); });
  input_.SetScreenshots([this] { TakeScreenshots(); });
}

// The window, still hidden, with its renderer and the texture of the picture.
void WindowFrontEnd::OpenWindow() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kPixelWidth,
                             ShownHeight(layout_, 1), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw WindowUnavailable(std::string("cannot open a window: ") + SDL_GetError());
  windowManager_ = HasWindowManager(window_);
  renderer_ = CreateWindowRenderer(window_);
  // The window's own pixel format, so that the software renderer scales without converting.
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPixelWidth,
                                 pictureHeight_);
  wakeEvent_ = SDL_RegisterEvents(1);
  if (!renderer_ || !texture_ || wakeEvent_ == static_cast<uint32_t>(-1)) {
    std::string message = std::string("cannot draw in a window: ") + SDL_GetError();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    throw WindowUnavailable(message);
  }
  SDL_SetWindowMinimumSize(window_, kPixelWidth / 2, ShownHeight(layout_, 1) / 2);
  WatchWindow(window_);
  xConnection_ = XConnectionOf(window_);
}

// The first size: --scale, or the largest whole scale at which the window and its frame fit the
// part of the display left to windows (without the desktop's panels); centred there.
void WindowFrontEnd::PlaceWindow() {
  const int displayIndex = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  SDL_Rect area{};
  if (SDL_GetDisplayUsableBounds(displayIndex, &area) != 0) SDL_GetDisplayBounds(displayIndex, &area);
  const WindowBorders borders = AwaitBorders();
  const int scale = settings_.scale > 0 ? std::min(settings_.scale, kLargestScale)
                                        : LargestWholeScale(area.w, area.h, borders, layout_);
  const int width = kPixelWidth * scale, height = ShownHeight(layout_, scale);
  // A window bigger than the area (a forced scale) starts at its top left corner.
  const int x = area.x + borders.left + std::max(0, (area.w - borders.left - borders.right - width) / 2);
  const int y = area.y + borders.top + std::max(0, (area.h - borders.top - borders.bottom - height) / 2);
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, x, y);
}

// The frame the window manager will put around the window. It tells that through the X server
// a moment after it is asked; a window manager that does not answer within a fifth of a second
// is taken to put none.
WindowBorders WindowFrontEnd::AwaitBorders() {
  WindowBorders borders;
  if (!windowManager_) return borders;
  RequestFrameExtents(window_);
  const auto deadline = steady_clock::now() + milliseconds(200);
  do {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) == 0 &&
        (borders.top || borders.left || borders.bottom || borders.right))
      return borders;
    std::this_thread::sleep_for(milliseconds(5));
  } while (steady_clock::now() < deadline);
  return WindowBorders{};
}

WindowFrontEnd::~WindowFrontEnd() {
  input_.SetScreenshots(nullptr);
  if (host_) host_->SetOnChange(nullptr);
  // A lost window is left as it is to the end of the program: SDL would hide it first and wait
  // for the server to say that it is hidden, which a broken connection or a window that is gone
  // never does.
  if (WindowLost()) return;
  SDL_StopTextInput();
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void WindowFrontEnd::Run(const std::function<void()>& session) {
  std::exception_ptr failure;
  sessionDone_ = false;
  {
    std::jthread analyzer([&] {
      pthread_setname_np(pthread_self(), "dsa98-analyzer");  // for whoever looks at the threads
      try {
        session();
      } catch (...) {
        failure = std::current_exception();
      }
      sessionDone_ = true;
      Wake();
    });
    try {
      ShowUntilDone();
    } catch (...) {
      // The window cannot go on: the session ends as it would with the window closed, and the
      // thread is joined as it goes.
      Close();
      throw;
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// ---- The analyzer's side ----

void WindowFrontEnd::AwaitKeys(Turn turn) {
  if (closed_) input_.Take(OperatorInput::Break());
  handover_.AwaitKeys(turn);
}

// Wakes the window's thread, once until it asks to be woken again: it clears the flag before it
// takes the newest frame, so a frame handed over after that sends a new wake-up. While a picture
// waits for its frame interval the thread asks for none (it wakes for the interval itself), so
// that a fast run of sweeps, each a change, does not wake it thousands of times a second.
void WindowFrontEnd::Wake() {
  if (wakePending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
  wakeUp_->Send();
}

WindowFrontEnd::WakeUp::WakeUp() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WindowFrontEnd::WakeUp::~WakeUp() {
  if (fd >= 0) close(fd);
}

// A counter already at its top is a wake-up already sent, so a failed write loses nothing.
void WindowFrontEnd::WakeUp::Send() const {
  const uint64_t one = 1;
  if (fd >= 0 && write(fd, &one, sizeof one) != sizeof one) return;
}

void WindowFrontEnd::WakeUp::Clear() const {
  uint64_t count = 0;
  if (fd >= 0 && read(fd, &count, sizeof count) != sizeof count) return;
}

// ---- The window's side ----

void WindowFrontEnd::ShowUntilDone() {
  while (!sessionDone_) {
    if (WindowLost()) return AwaitTheEndWithoutTheWindow();
    if (!redraw_) {
      wakePending_ = false;
      TakeChanges();
    }
    SDL_Event event;
    if (AwaitEvent(event, MillisecondsToNextChange())) {
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
    }
    TakeChanges();
    ShowScreenshotInTitle();
    const auto now = steady_clock::now();
    if (shown_->promptWaiting && CursorLit(MillisecondsSince(cursorSince_, now)) != shownLit_) redraw_ = true;
    if (titleChanged_ && now >= titleUntil_) {
      titleChanged_ = false;
      SDL_SetWindowTitle(window_, kTitle);
    }
    if (redraw_ && pacer_.Due(now)) Draw();
  }
}

// The next event, or none within the timeout. On X the window's thread waits on the connection
// itself and on the wake-ups of the other threads: SDL's own wait would have the thread that
// wakes it send an event to the window over a second connection, whose loss Xlib makes an exit
// with status 1 on that thread, and a broken connection is noticed here, by the pumping of
// events that its end of file wakes, however idle the screen.
bool WindowFrontEnd::AwaitEvent(SDL_Event& event, int timeoutMs) {
  if (xConnection_ < 0 || wakeUp_->fd < 0) return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
  if (SDL_PollEvent(&event)) return true;
  pollfd waits[] = {{xConnection_, POLLIN, 0}, {wakeUp_->fd, POLLIN, 0}};
  if (poll(waits, 2, timeoutMs) > 0 && (waits[1].revents & POLLIN)) wakeUp_->Clear();
  return SDL_PollEvent(&event) != 0;
}

// The newest frame and the host layer's changes since the picture on show.
void WindowFrontEnd::TakeChanges() {
  TakeNewestFrame();
  if (host_ && host_->version() != hostVersion_) redraw_ = true;
}

// The window was destroyed by another client or its connection broke: the run ends as with the
// window closed, and nothing more is asked of the display, which may answer no more.
void WindowFrontEnd::AwaitTheEndWithoutTheWindow() {
  if (!closed_.exchange(true)) input_.Take(OperatorInput::Break());
  while (!sessionDone_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void WindowFrontEnd::TakeNewestFrame() {
  std::shared_ptr<const HandedFrame> frame = handover_.Newest();
  if (!frame || frame == shown_) return;
  const Screen &next = frame->screen, &before = shown_->screen;
  const bool cursorMoved = next.cursorRow != before.cursorRow || next.cursorColumn != before.cursorColumn;
  const bool same = frame->promptWaiting == shown_->promptWaiting && frame->view == shown_->view && !cursorMoved &&
                    next.cells == before.cells && next.pixels == before.pixels;
  // A cursor that appears or moves starts lit, as after each key of an entry.
  if (frame->promptWaiting && (!shown_->promptWaiting || cursorMoved)) cursorSince_ = steady_clock::now();
  shown_ = std::move(frame);
  if (!same) redraw_ = true;
}

int WindowFrontEnd::MillisecondsToNextChange() const {
  const auto now = steady_clock::now();
  int wait = kLongestSleepMs;
  if (redraw_) wait = std::min(wait, MillisecondsUntil(pacer_.NextDue(), now));
  if (shown_->promptWaiting) {
    const int64_t into = MillisecondsSince(cursorSince_, now) % kCursorBlinkMs;
    wait = std::min(wait, static_cast<int>(kCursorBlinkMs - into));
  }
  if (titleChanged_) wait = std::min(wait, MillisecondsUntil(titleUntil_, now));
  return wait;
}

void WindowFrontEnd::Handle(const SDL_Event& event) {
  if (event.type == wakeEvent_) return;  // only the wake-up: what changed is taken after the events
  switch (event.type) {
    case SDL_QUIT: Close(); return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Close(); return;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: redraw_ = true; return;  // the picture is drawn anew
        default: return;  // the pointer or the focus came or went: nothing to draw
      }
    default:
      if (closed_) return;
      for (const WindowInput& input : translator_.Translate(event)) Apply(input);
  }
}

void WindowFrontEnd::Apply(const WindowInput& input) {
  switch (input.kind) {
    case WindowInput::Kind::Operator: input_.Take(input.input); return;
    case WindowInput::Kind::FullScreen: ToggleFullScreen(); return;
    case WindowInput::Kind::Pointer: Point(input.x, input.y); return;
  }
}

// The left button in the picture: over a column of the plot (or of the waterfall below it) the
// marker goes there.
void WindowFrontEnd::Point(int windowX, int windowY) {
  if (!host_) return;
  int windowWidth = 0, windowHeight = 0, width = 0, height = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (windowWidth <= 0 || windowHeight <= 0) return;
  const PictureRect fit = PictureInWindow(width, height);
  if (fit.width <= 0 || fit.height <= 0) return;
  // Window points to output pixels (more of them on a high-density display), then to picture pixels.
  const int64_t outX = int64_t{windowX} * width / windowWidth, outY = int64_t{windowY} * height / windowHeight;
  if (outX < fit.x || outY < fit.y) return;  // on a bar beside the picture
  const int64_t x = (outX - fit.x) * kPixelWidth / fit.width, y = (outY - fit.y) * pictureHeight_ / fit.height;
  const std::shared_ptr<const HostView> view = host_->View();
  if (y < 0 || y >= pictureHeight_ || x < view->plot.plotLeft || x > view->plot.plotRight) return;
  input_.Take(OperatorInput::MarkerAt(static_cast<int>(x - view->plot.plotLeft)));
}

// The window goes at once; the program ends through the break, without saving anything.
void WindowFrontEnd::Close() {
  if (closed_.exchange(true)) return;
  SDL_HideWindow(window_);
  input_.Take(OperatorInput::Break());
}

// Full screen and back. A window manager does both (and puts the window back where it was); without
// one, SDL's full screen would only tell itself the window is as big as the display, so the window
// is moved and made that big, and afterwards given back its place and size.
void WindowFrontEnd::ToggleFullScreen() {
  if (windowManager_) {
    SDL_SetWindowFullscreen(window_, fullScreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else if (!fullScreen_) {
    SDL_GetWindowPosition(window_, &beforeFullScreen_.x, &beforeFullScreen_.y);
    SDL_GetWindowSize(window_, &beforeFullScreen_.width, &beforeFullScreen_.height);
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) return;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowSize(window_, beforeFullScreen_.width, beforeFullScreen_.height);
    SDL_SetWindowPosition(window_, beforeFullScreen_.x, beforeFullScreen_.y);
  }
  fullScreen_ = !fullScreen_;
  redraw_ = true;
}

PictureRect WindowFrontEnd::PictureInWindow(int outputWidth, int outputHeight) const {
  return FitPicture(outputWidth, outputHeight, layout_);
}

// Of the newest screen handed over, without the cursor, written by the host layer's writer; once
// they are, the window's thread names the file in the title. The writer may come to the note after
// the window has gone, so the note is shared and the wake-up is SDL's own.
void WindowFrontEnd::TakeScreenshots() {
  const std::shared_ptr<const HandedFrame> frame = handover_.Newest();
  if (!frame) return;
  host_->QueueScreenshots(frame->screen, [note = screenshotNote_, wakeEvent = wakeEvent_, wakeUp = wakeUp_](
                                             const std::optional<std::filesystem::path>& plain) {
    {
      std::lock_guard lock(note->mutex);
      note->title = plain ? plain->filename().string() : "the screenshot could not be written";
    }
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
    wakeUp->Send();
  });
}

void WindowFrontEnd::ShowScreenshotInTitle() {
  std::string title;
  {
    std::lock_guard lock(screenshotNote_->mutex);
    title = std::exchange(screenshotNote_->title, {});
  }
  if (!title.empty()) ShowInTitle(title);
}

void WindowFrontEnd::ShowInTitle(const std::string& text) {
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + text).c_str());
  titleChanged_ = true;
  titleUntil_ = steady_clock::now() + kTitleShown;
}

// The picture into the texture, a pixel of three bytes into one of four.
void WindowFrontEnd::UploadPicture() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  const uint8_t* from = rgb_.bytes().data();
  for (int y = 0; y < pictureHeight_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < kPixelWidth; ++x, from += 3) row[x] = uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
  }
  SDL_UnlockTexture(texture_);
}

void WindowFrontEnd::Draw() {
  const auto now = steady_clock::now();
  const Screen& screen = shown_->screen;
  ComposeFrame(screen, rgb_.frame());
  shownLit_ = shown_->promptWaiting && CursorLit(MillisecondsSince(cursorSince_, now));
  if (shownLit_) DrawCursor(rgb_.frame(), screen.cursorRow, screen.cursorColumn);
  if (host_) {
    hostVersion_ = host_->version();
    if (const std::shared_ptr<const HostView> view = ViewToDraw(*shown_, host_)) {
      DrawHostOverlay(*view, rgb_);
      DrawHostStrip(*view, &screen, rgb_);
    }
  }
  UploadPicture();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureRect fit = PictureInWindow(width, height);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  pacer_.Shown(now);
  redraw_ = false;
}

}  // namespace dsa98
