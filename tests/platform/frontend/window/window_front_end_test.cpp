// The window front end in-process on SDL's offscreen driver: no X server needed. The test's own
// thread is the window's; the program's thread drives the console and plays the user by pushing
// SDL events, as the display would deliver them.
#include "platform/frontend/window/window_front_end.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/console.h"
#include "host/host_layer.h"
#include "host/input_router.h"
#include "render/screenshot.h"
#include "support/temp_folder.h"
#include "support/console_fakes.h"

namespace dsa98 {
namespace {

using namespace std::chrono_literals;

// The event starts zeroed and the copy leaves out the last byte, so the text always ends in a NUL;
// text too long for SDL's fixed array is cut there without notice.
void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

// Sends the press alone, with no modifier and no text. A printable key on a real keyboard also
// brings a text event, which a test pushes itself with PushText.
void PushKey(SDL_Keycode sym, SDL_Scancode code = SDL_SCANCODE_UNKNOWN) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = code;
  SDL_PushEvent(&event);
}

void PushClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, not as an error.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The window holds references to the router and the clock, and the router to the key buffer and
// the host layer, so window_ is declared last and goes first.
class WindowFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when its video starts, so it has to be set before the display is
    // made below.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HostSettings settings;
    settings.workdir = folder_.path();
    host_ = std::make_unique<HostLayer>(std::move(settings));
    input_ = std::make_unique<InputRouter>(keys_, host_.get());
    try {
      window_ = std::make_unique<WindowFrontEnd>(std::make_unique<WindowDisplay>(), *input_, clock_,
                                                 WindowFrontEnd::Settings{2});
    } catch (const WindowUnavailable& e) {
      // A skip in SetUp keeps the test body from running, so the tests can use window_ without
      // checking it for null. TearDown still runs and then resets an empty pointer.
      GTEST_SKIP() << "SDL's offscreen driver is not available: " << e.what();
    }
  }
  void TearDown() override {
    // The window goes while the driver's name is still set and while the objects it refers to are
    // alive.
    window_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  testing::TempFolder folder_;
  KeyBuffer keys_;
  testing::InstantClock clock_;
  std::unique_ptr<HostLayer> host_;
  std::unique_ptr<InputRouter> input_;
  std::unique_ptr<WindowFrontEnd> window_;
};

TEST_F(WindowFrontEndTest, TypedKeysReachThePromptsLineEditor) {
  Console console(keys_, *window_, clock_);
  float value = 0;
  bool ended = false;
  // The locals are captured by reference and read after Run, which relies on Run returning only
  // when the lambda has ended.
  window_->Run([&] {
    // The user types "12", takes the 2 back, types 5 on the keypad and Enter on the keypad.
    PushText("1");
    PushText("2");
    PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    // The press and the text event after it must count as a single 5. The entry goes "12", "1",
    // "15"; with the echo counted too it would be 155.
    PushKey(SDLK_KP_5, SDL_SCANCODE_KP_5);
    PushText("5");  // the keypad's own text input, with Num Lock on
    PushKey(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
    value = console.PromptNumber("Center MHz ");
    ended = true;
  });
  EXPECT_TRUE(ended);
  EXPECT_EQ(value, 15.0f);
  // Sixteen columns are the 11 of the prompt, the "? ", the two digits and one blank, which shows
  // that the 2 left nothing behind.
  EXPECT_EQ(console.screen().RowText(1).substr(0, 16), "Center MHz ? 15 ");
}

TEST_F(WindowFrontEndTest, F12WritesTheNewestScreenAsTheHeadlessRendererDoes) {
  Console console(keys_, *window_, clock_);
  window_->Run([&] {
    console.WriteText("F12", TextEnd::Stay);
    console.DrawLine(80, 50, 580, 370, 2, LineKind::Box);
    // Drawing ends here, before F12 is pushed. The expected picture is made from the final screen,
    // so anything drawn later would make the two files differ.
    console.OperatorTurn(Turn::KeyPoll);
    PushKey(SDLK_F12, SDL_SCANCODE_F12);
    // The host message is the sign that the screenshot is done, so the program must not end before
    // it. The deadline turns a lost F12 into a failed check on the message count instead of a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (host_->messages().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  });
  const std::vector<std::string> messages = host_->messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& message = messages[0];
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(message.rfind("dsa98: screenshot ", 0), 0u) << message;
  const std::size_t and_ = message.find(" and ");
  ASSERT_NE(and_, std::string::npos) << message;
  const std::filesystem::path written = message.substr(std::strlen("dsa98: screenshot "), and_ - std::strlen("dsa98: screenshot "));
  // The path in the message must be absolute and normalized, also when the working folder was
  // given in another form.
  EXPECT_EQ(written.parent_path(), std::filesystem::absolute(folder_.path()).lexically_normal());
  EXPECT_EQ(written.filename().string().rfind("dsa98-", 0), 0u);
  WriteScreenshotPng(console.screen(), folder_.path() / "expected.png");
  EXPECT_EQ(Bytes(written), Bytes(folder_.path() / "expected.png"));
  EXPECT_FALSE(host_->outputFailed());
}

TEST_F(WindowFrontEndTest, ClosingTheWindowIsTheBreakAndEndsEveryWait) {
  Console console(keys_, *window_, clock_);
  bool brokeThePrompt = false;
  window_->Run([&] {
    // No key is pushed in this test, so the close alone can end the prompt.
    PushClose();
    try {
      console.PromptNumber("Center MHz ");
    } catch (const BreakSignal&) {
      brokeThePrompt = true;
    }
    // The end-of-run key wait: no key can come from a closed window, and it ends all the same.
    console.ShowBreakEnding();
  });
  EXPECT_TRUE(brokeThePrompt);
  EXPECT_NE(console.screen().RowText(1).find("*Break*"), std::string::npos);
}

TEST_F(WindowFrontEndTest, CtrlCIsTheBreak) {
  window_->Run([&] {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_c;
    event.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&event);
    // The window's thread raises the stop flag, so the program waits for it here, with a limit so
    // that a lost key fails the test and does not hang it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!keys_.stop().Requested() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  });
  EXPECT_TRUE(keys_.stop().Requested());
  // Ctrl+C must leave nothing in the key buffer, or a later prompt would read it as input.
  EXPECT_TRUE(keys_.Empty());
}

// An exception that leaves a thread's own function ends the process, so Run has to catch it there
// and throw it again on the calling thread.
TEST_F(WindowFrontEndTest, TheProgramsExceptionComesBackToTheWindowsThread) {
  EXPECT_THROW(window_->Run([] { throw std::runtime_error("fault"); }), std::runtime_error);
}

}  // namespace
}  // namespace dsa98
