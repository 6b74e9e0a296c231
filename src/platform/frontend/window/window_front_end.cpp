#include "platform/frontend/window/window_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "host/host_layer.h"
#include "host/host_picture.h"
#include "platform/frontend/window/window_picture.h"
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

// Mesa's rasterizers without a GPU (llvmpipe, softpipe) put their frames on an X window through
// Xlib and take its size from there without looking whether the answer came: a window that
// another client has destroyed, or whose connection broke, then has them draw into memory that is
// not theirs (SIGSEGV), where the run should end as with the window closed. They do nothing that
// SDL's own software renderer does not do as well, and that one takes such a window in its stride.
bool DrawsWithSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view rasterizer(reinterpret_cast<const char*>(name));
  return rasterizer.starts_with("llvmpipe") || rasterizer.starts_with("softpipe") || rasterizer.starts_with("swrast");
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
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string display = NamedDisplay();
  if ((!driver || !*driver) && display.empty()) throw WindowUnavailable("no display");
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
  // A display that answers no more would hold SDL's closing of the window up for ever (Xlib keeps
  // asking a broken connection for the event it waits for); the program is ending anyway.
  if (WindowLost()) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<WindowDisplay> display, InputRouter& input, const Clock& clock,
                               Settings settings)
    : display_(std::move(display)), input_(input), settings_(settings), host_(input.host()),
      pictureHeight_(host_ ? HostPictureHeight(host_->settings().waterfall) : kPixelHeight),
      handover_(input.keys(), clock, host_, [this] { Wake(); }),
      shown_(std::make_shared<const HandedFrame>(Screen{}, false, nullptr)), rgb_(kPixelWidth, pictureHeight_) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  const int scale = std::clamp(settings_.scale, 1, 8);
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPixelWidth * scale,
                             pictureHeight_ * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw WindowUnavailable(std::string("cannot open a window: ") + SDL_GetError());
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ && DrawsWithSoftwareGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kPixelWidth,
                                 pictureHeight_);
  wakeEvent_ = SDL_RegisterEvents(1);
  if (!renderer_ || !texture_ || wakeEvent_ == static_cast<uint32_t>(-1)) {
    std::string message = std::string("cannot draw in a window: ") + SDL_GetError();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    throw WindowUnavailable(message);
  }
  SDL_SetWindowMinimumSize(window_, kPixelWidth / 2, pictureHeight_ / 2);
  WatchWindow(window_);
  SDL_StartTextInput();
  // Whatever the layer takes in (a sweep, a key) may change the picture.
  if (host_) host_->SetOnChange([this] { Wake(); });
  input_.SetScreenshots([this] { TakeScreenshots(); });
}

WindowFrontEnd::~WindowFrontEnd() {
  input_.SetScreenshots(nullptr);
  if (host_) host_->SetOnChange(nullptr);
  if (WindowLost()) return;  // nothing more is asked of a display that may answer no more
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

// Wakes the window's thread once per batch of frames: it clears the flag before it takes the
// newest frame, so a frame handed over after that sends a new wake-up.
void WindowFrontEnd::Wake() {
  if (wakePending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

// ---- The window's side ----

void WindowFrontEnd::ShowUntilDone() {
  while (!sessionDone_) {
    if (WindowLost()) return AwaitTheEndWithoutTheWindow();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, MillisecondsToNextChange())) {
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
    }
    TakeNewestFrame();
    ShowScreenshotInTitle();
    if (host_ && host_->version() != hostVersion_) redraw_ = true;
    const auto now = steady_clock::now();
    if (shown_->promptWaiting && CursorLit(MillisecondsSince(cursorSince_, now)) != shownLit_) redraw_ = true;
    if (titleChanged_ && now >= titleUntil_) {
      titleChanged_ = false;
      SDL_SetWindowTitle(window_, kTitle);
    }
    if (redraw_ && pacer_.Due(now)) Draw();
  }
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
  if (event.type == wakeEvent_) {
    wakePending_ = false;
    return;
  }
  switch (event.type) {
    case SDL_QUIT: Close(); return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
      else redraw_ = true;  // shown, exposed, resized, restored: the picture is drawn anew
      return;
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
  const PictureRect fit = FitPicture(width, height, kPixelWidth, pictureHeight_);
  if (fit.width <= 0 || fit.height <= 0) return;
  // Window points to output pixels (more of them on a high-density display), then to picture pixels.
  const int64_t outX = int64_t{windowX} * width / windowWidth, outY = int64_t{windowY} * height / windowHeight;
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

void WindowFrontEnd::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

// Of the newest screen handed over, without the cursor, written by the host layer's writer; once
// they are, the window's thread names the file in the title. The writer may come to the note after
// the window has gone, so the note is shared and the wake-up is SDL's own.
void WindowFrontEnd::TakeScreenshots() {
  const std::shared_ptr<const HandedFrame> frame = handover_.Newest();
  if (!frame) return;
  host_->QueueScreenshots(frame->screen, [note = screenshotNote_, wakeEvent = wakeEvent_](
                                             const std::optional<std::filesystem::path>& plain) {
    {
      std::lock_guard lock(note->mutex);
      note->title = plain ? plain->filename().string() : "the screenshot could not be written";
    }
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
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
  SDL_UpdateTexture(texture_, nullptr, rgb_.bytes().data(), kPixelWidth * 3);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureRect fit = FitPicture(width, height, kPixelWidth, pictureHeight_);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  pacer_.Shown(now);
  redraw_ = false;
}

}  // namespace dsa98
