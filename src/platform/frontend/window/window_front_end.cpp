#include "platform/frontend/window/window_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "console/clock.h"
#include "host/host_layer.h"
#include "host/host_picture.h"
#include "host/output_files.h"
#include "platform/frontend/window/window_picture.h"
#include "render/renderer.h"

namespace dsa98 {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kFrameInterval{16};
constexpr milliseconds kVirtualClockWait{20};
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
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string display = NamedDisplay();
  if ((!driver || !*driver) && display.empty()) throw WindowUnavailable("no display");
  // The driver of the display named, so that a display that cannot be opened is reported as
  // such and SDL does not go on trying others.
  const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  if ((!driver || !*driver) && (x11 || !display.empty())) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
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
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

FrameExchange::FrameExchange() {
  for (auto& buffer : buffers_) buffer = std::make_unique<WindowFrame>();
}

void FrameExchange::Publish() { back_ = middle_.exchange(back_ | kFresh) & ~kFresh; }

bool FrameExchange::TakeNewest() {
  if (!(middle_.load() & kFresh)) return false;
  front_ = middle_.exchange(front_) & ~kFresh;
  return true;
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<WindowDisplay> display, KeyBuffer& keys, const Clock& clock,
                               Settings settings)
    : display_(std::move(display)), keys_(keys), realClock_(clock.IsReal()), settings_(std::move(settings)),
      host_(settings_.host), pictureHeight_(host_ ? HostPictureHeight(host_->settings().waterfall) : kPixelHeight),
      shown_(std::make_unique<Screen>()), rgb_(kPixelWidth, pictureHeight_) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  const int scale = std::clamp(settings_.scale, 1, 8);
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPixelWidth * scale,
                             pictureHeight_ * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw WindowUnavailable(std::string("cannot open a window: ") + SDL_GetError());
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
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
  SDL_StartTextInput();
  // Whatever the layer takes in (a sweep, a key) may change the picture.
  if (host_) host_->SetOnChange([this] { Wake(); });
}

WindowFrontEnd::~WindowFrontEnd() {
  if (host_) host_->SetOnChange(nullptr);
  SDL_StopTextInput();
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

int WindowFrontEnd::Run(const std::function<int()>& program) {
  int status = 0;
  std::exception_ptr failure;
  programDone_ = false;
  std::thread analyzer([&] {
    try {
      status = program();
    } catch (...) {
      failure = std::current_exception();
    }
    programDone_ = true;
    Wake();
  });
  ShowUntilDone();
  analyzer.join();
  if (failure) std::rethrow_exception(failure);
  return status;
}

// ---- The analyzer's side ----

void WindowFrontEnd::Present(const Screen& screen) {
  lastScreen_ = &screen;
  if (!realClock_ && steady_clock::now() - lastPublish_ < kFrameInterval) return;
  Publish(screen, PromptStillWaits(screen));
}

void WindowFrontEnd::AwaitKeys(Turn turn) {
  // With the window closed no key will come: the break ends every wait.
  if (closed_) keys_.RequestBreak();
  if (lastScreen_) {
    if (turn == Turn::Prompt) RememberPrompt(*lastScreen_);
    else promptWaiting_ = false;
    Publish(*lastScreen_, turn == Turn::Prompt);
  }
  if (!realClock_) keys_.WaitForKey(kVirtualClockWait);
}

// The screen of a prompt's wait, as it was handed over with the cursor: a Present of that same
// screen is still the wait, any other is not.
void WindowFrontEnd::RememberPrompt(const Screen& screen) {
  promptWaiting_ = true;
  promptCells_ = screen.cells;
  promptCursor_ = {screen.cursorRow, screen.cursorColumn};
}

bool WindowFrontEnd::PromptStillWaits(const Screen& screen) {
  if (promptWaiting_ && (screen.cells != promptCells_ ||
                         promptCursor_ != std::pair<int16_t, int16_t>{screen.cursorRow, screen.cursorColumn}))
    promptWaiting_ = false;
  return promptWaiting_;
}

void WindowFrontEnd::Publish(const Screen& screen, bool promptWaiting) {
  WindowFrame& frame = frames_.Back();
  frame.screen = screen;
  frame.promptWaiting = promptWaiting;
  frames_.Publish();
  lastPublish_ = steady_clock::now();
  Wake();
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
  while (!programDone_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, MillisecondsToNextChange())) {
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
    }
    TakeNewestFrame();
    if (host_ && host_->version() != hostVersion_) redraw_ = true;
    const auto now = steady_clock::now();
    if (shownCursor_ && CursorLit(MillisecondsSince(cursorSince_, now)) != shownLit_) redraw_ = true;
    if (titleChanged_ && now >= titleUntil_) {
      titleChanged_ = false;
      SDL_SetWindowTitle(window_, kTitle);
    }
    if (redraw_ && now - lastDraw_ >= kFrameInterval) Draw();
  }
}

void WindowFrontEnd::TakeNewestFrame() {
  if (!frames_.TakeNewest()) return;
  const WindowFrame& frame = frames_.Front();
  const bool cursorMoved = frame.screen.cursorRow != shown_->cursorRow || frame.screen.cursorColumn != shown_->cursorColumn;
  if (frame.promptWaiting == shownCursor_ && !cursorMoved && frame.screen.cells == shown_->cells &&
      frame.screen.pixels == shown_->pixels)
    return;
  // A cursor that appears or moves starts lit, as after each key of an entry.
  if (frame.promptWaiting && (!shownCursor_ || cursorMoved)) cursorSince_ = steady_clock::now();
  *shown_ = frame.screen;
  shownCursor_ = frame.promptWaiting;
  redraw_ = true;
}

int WindowFrontEnd::MillisecondsToNextChange() const {
  const auto now = steady_clock::now();
  int wait = kLongestSleepMs;
  if (redraw_) wait = std::min(wait, MillisecondsUntil(lastDraw_ + kFrameInterval, now));
  if (shownCursor_) {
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
    case WindowInput::Kind::Key:
      if (!TakenByHelp()) keys_.Push(input.key);
      return;
    case WindowInput::Kind::Break: keys_.RequestBreak(); return;
    case WindowInput::Kind::FullScreen: ToggleFullScreen(); return;
    case WindowInput::Kind::Screenshot:
      if (!TakenByHelp()) SaveScreenshot();
      return;
    case WindowInput::Kind::Host:
      if (host_ && !TakenByHelp() && host_->Apply(input.command)) SaveScreenshot();
      return;
    case WindowInput::Kind::Pointer:
      if (!TakenByHelp()) Point(input.x, input.y);
      return;
  }
}

// While the help is shown, the next key only takes it away.
bool WindowFrontEnd::TakenByHelp() { return host_ && host_->ConsumedByHelp(); }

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
  host_->SetMarker(static_cast<int>(x - view->plot.plotLeft));
}

// The window goes at once; the program ends through the break, without saving anything.
void WindowFrontEnd::Close() {
  if (closed_.exchange(true)) return;
  SDL_HideWindow(window_);
  keys_.RequestBreak();
}

void WindowFrontEnd::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

// The newest screen handed over, without the cursor: the screen as the program left it, and with
// the host layer the same with the layer drawn in.
void WindowFrontEnd::SaveScreenshot() {
  TakeNewestFrame();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  try {
    std::filesystem::path path;
    if (host_) {
      const auto [plain, layer] = WriteScreenshots(*shown_, *host_->View(), settings_.workdir, local);
      path = plain;
      messages_.push_back("dsa98: screenshot " + ShownPath(plain));
      messages_.push_back("dsa98: screenshot with the host layer " + ShownPath(layer));
      host_->ShowStatus("screenshots " + plain.filename().string() + " and " + layer.filename().string());
    } else {
      path = SaveScreenshotInFolder(*shown_, settings_.workdir, local);
      messages_.push_back("dsa98: screenshot " + ShownPath(path));
    }
    ShowInTitle(path.filename().string());
  } catch (const HostError& e) {
    messages_.push_back(std::string("dsa98: ") + e.what());
    screenshotFailed_ = true;
    ShowInTitle("the screenshot could not be written");
  }
}

void WindowFrontEnd::ShowInTitle(const std::string& text) {
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + text).c_str());
  titleChanged_ = true;
  titleUntil_ = steady_clock::now() + kTitleShown;
}

void WindowFrontEnd::Draw() {
  const auto now = steady_clock::now();
  ComposeFrame(*shown_, rgb_.frame());
  shownLit_ = shownCursor_ && CursorLit(MillisecondsSince(cursorSince_, now));
  if (shownLit_) DrawCursor(rgb_.frame(), shown_->cursorRow, shown_->cursorColumn);
  if (host_) {
    hostVersion_ = host_->version();
    const std::shared_ptr<const HostView> view = host_->View();
    DrawHostOverlay(*view, rgb_);
    DrawHostStrip(*view, rgb_);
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
  lastDraw_ = now;
  redraw_ = false;
}

}  // namespace dsa98
