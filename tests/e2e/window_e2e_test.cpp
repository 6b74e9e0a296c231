// The real binary in a window on a virtual X server of the test's own: the user types the centre
// and the span and the command keys with xdotool, and what the window shows, its F12 screenshot
// and TEST.PRN are those of the headless run of the same keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/run_binary.h"
#include "e2e/x_display.h"

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Every sweep of a scene without noise draws the same picture, so the window's picture does not
// depend on how many sweeps ran between two keys.
constexpr char kQuietScene[] = "seed 1\nnoise -72 0\ncarrier 450 -30\ncarrier 560 -50\n";

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The screenshot of F12 (the analyzer's screen), or with `layer` the one with the host layer.
std::optional<std::filesystem::path> AwaitScreenshot(const std::filesystem::path& folder, std::chrono::seconds timeout,
                                                     bool layer = false) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      const bool isLayer = name.size() > 10 && name.ends_with("-layer.png");
      if (name.rfind("dsa98-", 0) == 0 && entry.path().extension() == ".png" && isLayer == layer) return entry.path();
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

// The window's title once it holds the text, or the last one read when that does not come.
std::string AwaitTitle(const VirtualDisplay& display, unsigned long window, const std::string& text,
                       std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string title;
  while (std::chrono::steady_clock::now() < deadline) {
    title = display.Title(window).value_or("");
    if (title.find(text) != std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  return title;
}

// Skips where the machine has no X server or xdotool; CI installs both, so there they must run.
#define REQUIRE_X_TOOLS()                                                           \
  do {                                                                              \
    if (std::string missing = VirtualDisplay::Missing(); !missing.empty()) {        \
      if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")      \
        FAIL() << missing << " missing; scripts/setup.sh installs it";              \
      GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)"; \
    }                                                                               \
  } while (0)

// The analyzer in a window on the test's own display, in a work folder with the shipped BASE.DAT.
class WindowRun {
 public:
  explicit WindowRun(const VirtualDisplay& display, std::vector<std::string> extra = {}) : display_(display) {
    std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder_.path() / "BASE.DAT");
    folder_.Write("quiet.scene", kQuietScene);
    Child::Setup setup;
    setup.args = {DSA98_BINARY, "--display", "window", "--workdir", folder_.path().string(),
                  "--scene", (folder_.path() / "quiet.scene").string()};
    setup.args.insert(setup.args.end(), extra.begin(), extra.end());
    setup.env = {display.DisplayEnv(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", kNoLeakCheck};
    setup.out = folder_.path() / "stdout.txt";
    setup.err = folder_.path() / "stderr.txt";
    setup.cwd = folder_.path();  // relative names in `extra` are in the work folder
    child_.emplace(setup);
  }

  // Finds the window and gives it the keyboard.
  unsigned long Window() {
    if (!window_) {
      window_ = display_.FindWindow("dsa98", 30s);
      if (window_) display_.Focus(*window_);
    }
    return window_.value_or(0);
  }
  std::optional<int> Wait() { return child_->Wait(30s); }
  std::string Err() const { return folder_.Read("stderr.txt"); }
  const std::filesystem::path& folder() const { return folder_.path(); }
  testing::TempFolder& files() { return folder_; }

 private:
  const VirtualDisplay& display_;
  testing::TempFolder folder_;
  std::optional<Child> child_;
  std::optional<unsigned long> window_;
};

class WindowE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_X_TOOLS();
    display_.emplace();
  }
  std::optional<VirtualDisplay> display_;
};

// The entry and the keys that follow, one poll each, as the headless key script types them.
const std::vector<std::string> kKeys = {"8", ">", "<", "P", "R"};

TEST_F(WindowE2eTest, TypedEntryAndKeysShowTheHeadlessPictureAndSaveTheSameTrace) {
  WindowRun run(*display_);
  const unsigned long window = run.Window();
  ASSERT_NE(window, 0u) << "no window within 30 s\n" << run.Err();
  // The host layer's markers off the plot, so that the screen is the analyzer's alone.
  ASSERT_TRUE(display_->Key("alt+l"));
  ASSERT_TRUE(display_->Type("500"));
  ASSERT_TRUE(display_->Key("Return"));
  ASSERT_TRUE(display_->Type("200"));
  ASSERT_TRUE(display_->Key("KP_Enter"));
  std::optional<VirtualDisplay::Image> picture = display_->AwaitNewPicture(window, {}, 30s);
  ASSERT_TRUE(picture) << "no sweep shown\n" << run.Err();
  for (const std::string& key : kKeys) {
    ASSERT_TRUE(display_->Type(key));
    picture = display_->AwaitNewPicture(window, *picture, 30s);
    ASSERT_TRUE(picture) << "key " << key << " changed nothing on the screen\n" << run.Err();
  }
  ASSERT_TRUE(display_->Key("F12"));
  std::optional<std::filesystem::path> shot = AwaitScreenshot(run.folder(), 20s);
  ASSERT_TRUE(shot) << "no screenshot\n" << run.Err();
  // The title names the file once it is written.
  EXPECT_THAT(AwaitTitle(*display_, window, shot->filename().string(), 20s), HasSubstr(shot->filename().string()));
  ASSERT_TRUE(display_->Type("7"));
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_THAT(run.Err(), HasSubstr("dsa98: screenshot " + shot->string()));

  AnalyzerRun headless;
  headless.UseShippedBaseDat();
  headless.WriteFile("quiet.scene", kQuietScene);
  std::vector<std::string> script = {"500", "200"};
  script.insert(script.end(), kKeys.begin(), kKeys.end());
  RunResult pictured = headless.Run(script, {"--scene", (headless.folder() / "quiet.scene").string(), "--sweeps", "8",
                                             "--screenshot", (headless.folder() / "expected.png").string()});
  ASSERT_EQ(pictured.status, 0) << pictured.err;
  EXPECT_EQ(Bytes(*shot), Bytes(headless.folder() / "expected.png")) << "the F12 screenshot is not the headless one";
  // What the window showed above the host layer's strip is that picture, each pixel a 2 x 2 square.
  ASSERT_GE(picture->height, 800);
  EXPECT_TRUE(Rows(*picture, 0, 800) == ScaledBy(ReadPng(headless.folder() / "expected.png"), 2))
      << "the window's picture is not the headless renderer's image";

  script.push_back("7");
  RunResult saved = headless.Run(script, {"--scene", (headless.folder() / "quiet.scene").string()});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(run.files().Read("TEST.PRN"), headless.ReadFile("TEST.PRN"));
}

TEST_F(WindowE2eTest, ClosingTheWindowIsTheBreakAndSavesNothing) {
  WindowRun run(*display_);
  run.files().Write("TEST.PRN", "the previous trace\r\n");
  const unsigned long window = run.Window();
  ASSERT_NE(window, 0u) << run.Err();
  ASSERT_TRUE(display_->Type("500\r200\r"));
  ASSERT_TRUE(display_->AwaitNewPicture(window, {}, 30s)) << run.Err();
  display_->RequestClose(window);
  EXPECT_EQ(run.Wait(), 130) << run.Err();
  EXPECT_EQ(run.files().Read("TEST.PRN"), "the previous trace\r\n");
  EXPECT_THAT(run.Err(), HasSubstr("stopped by the break"));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(run.folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 5) << "BASE.DAT, the scene, TEST.PRN, stdout and stderr only";
}

// The window lost otherwise than by closing it: its connection to the display killed (xdotool
// windowkill, the server gone) or the window destroyed by another client. Xlib's defaults would
// end the program with status 1, without its captures and with the CSV's temporary left behind;
// the run ends as with the window closed instead.
TEST_F(WindowE2eTest, ALostWindowEndsTheRunAsClosingItDoes) {
  for (const bool killed : {true, false}) {
    WindowRun run(*display_, {"--csv", "s.csv", "--text-dump", "screen.txt", "--screenshot", "screen.png"});
    const unsigned long window = run.Window();
    ASSERT_NE(window, 0u) << run.Err();
    ASSERT_TRUE(display_->Type("500\r200\r"));
    ASSERT_TRUE(display_->AwaitNewPicture(window, {}, 30s)) << run.Err();
    if (killed) ASSERT_TRUE(display_->Xdotool({"windowkill", std::to_string(window)}));
    else display_->DestroyWindow(window);
    EXPECT_EQ(run.Wait(), 130) << (killed ? "killed: " : "destroyed: ") << run.Err();
    EXPECT_THAT(run.Err(), HasSubstr("stopped by the break"));
    EXPECT_THAT(run.files().Read("screen.txt"), HasSubstr("Break*"));
    EXPECT_TRUE(std::filesystem::exists(run.folder() / "screen.png"));
    for (const auto& entry : std::filesystem::directory_iterator(run.folder()))
      EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
  }
}

// While a prompt waits the cell after "Center MHz ? " blinks: the window alternates between two
// pictures that differ in that one cell (16 x 32 pixels at scale 2), inverted.
TEST_F(WindowE2eTest, TheEntryCursorBlinksAtItsCell) {
  WindowRun run(*display_);
  const unsigned long window = run.Window();
  ASSERT_NE(window, 0u) << run.Err();
  std::this_thread::sleep_for(500ms);
  std::vector<VirtualDisplay::Image> seen;
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until && seen.size() < 4) {
    VirtualDisplay::Image now = display_->Capture(window);
    if (seen.empty() || !(now == seen.back())) seen.push_back(std::move(now));
    std::this_thread::sleep_for(40ms);
  }
  // The last two pictures are a blink of the prompt's cursor (the first ones may still be the start).
  ASSERT_GE(seen.size(), 4u) << "the picture did not blink";
  const VirtualDisplay::Image& a = seen[2];
  const VirtualDisplay::Image& b = seen[3];
  ASSERT_EQ(a.width, b.width);
  int minX = a.width, maxX = -1, minY = a.height, maxY = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
      if (a.rgb[at] == b.rgb[at] && a.rgb[at + 1] == b.rgb[at + 1] && a.rgb[at + 2] == b.rgb[at + 2]) continue;
      EXPECT_EQ(a.rgb[at], 255 - b.rgb[at]);
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  // Row 3 ("Center MHz ? " after the banner rows), column 14, scaled by 2.
  EXPECT_EQ(minX % 16, 0);
  EXPECT_EQ(maxX - minX, 15);
  EXPECT_EQ(maxY - minY, 31);
  EXPECT_EQ(minX, 13 * 16);
  display_->RequestClose(window);
  EXPECT_EQ(run.Wait(), 130);
}

std::vector<std::string> NoDisplay() { return {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", kNoLeakCheck}; }

TEST(WindowUnavailableE2eTest, OneClearLineAndStatus2) {
  testing::TempFolder folder;
  struct Case {
    std::vector<std::string> env;
    std::string message;
  };
  for (const Case& c : {Case{NoDisplay(), "dsa98: cannot open a window: no display; use --display terminal or headless\n"},
                        Case{{"DISPLAY=:9999", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", kNoLeakCheck},
                             "dsa98: cannot open a window: the display :9999 cannot be opened"}}) {
    Child::Setup setup;
    setup.args = {DSA98_BINARY, "--display", "window", "--workdir", folder.path().string()};
    setup.env = c.env;
    setup.err = folder.path() / "err.txt";
    EXPECT_EQ(RunCommand(setup, 30s), 2);
    const std::string err = folder.Read("err.txt");
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// Without any X server: SDL's offscreen driver gives the binary a window nobody sees; Ctrl+C from
// the terminal is its break, and a second one is the key the break's report waits for.
TEST(WindowOffscreenE2eTest, TheBreakFromTheTerminalEndsAWindowRun) {
  testing::TempFolder folder;
  std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder.path() / "BASE.DAT");
  Child::Setup setup;
  setup.args = {DSA98_BINARY, "--display", "window", "--workdir", folder.path().string()};
  setup.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen", kNoLeakCheck};
  setup.err = folder.path() / "err.txt";
  // Started with SIGINT ignored (as a shell starts a background job): one that comes while the
  // program is still opening its window is lost instead of ending it, and once the program runs,
  // its own break takes the later ones.
  auto previous = std::signal(SIGINT, SIG_IGN);
  Child child(setup);
  std::signal(SIGINT, previous);
  std::this_thread::sleep_for(500ms);
  ASSERT_FALSE(child.Wait(0ms)) << folder.Read("err.txt");
  child.Signal(SIGINT);
  std::optional<int> status;
  for (int k = 0; k < 60 && !status; ++k) {
    status = child.Wait(500ms);
    if (!status) child.Signal(SIGINT);
  }
  EXPECT_EQ(status, 130) << folder.Read("err.txt");
  EXPECT_THAT(folder.Read("err.txt"), HasSubstr("stopped by the break"));
}

}  // namespace
}  // namespace dsa98::e2e
