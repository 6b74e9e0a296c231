// The window's size on a laptop's screen and a large one, with and without a window manager: the
// first window fits the screen whole, frame and all, at the largest whole scale, below a panel
// of the desktop; F11 fills the
// screen and F11 again puts the window back as it was; a window made an odd size keeps the whole
// picture, in its proportions, between black bars; also with --scale fit and --aspect 4:3. The
// pictures are kept in the build's test-output folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_binary.h"
#include "e2e/x_display.h"
#include "platform/frontend/window/window_picture.h"

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kQuietScene[] = "seed 1\nnoise -72 0\ncarrier 450 -30\ncarrier 560 -50\n";
constexpr int kPictureHeight = 496;  // the screen and the host layer's strip of six rows below it

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

void KeepForTheRecord(const VirtualDisplay::Image& picture, const std::string& name) {
  const std::filesystem::path folder = DSA98_TEST_OUTPUT;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  WritePng(picture, folder / name);
}

// The analyzer's screen as the headless run of the same entries draws it.
VirtualDisplay::Image HeadlessScreen() {
  AnalyzerRun headless;
  headless.UseShippedBaseDat();
  headless.WriteFile("quiet.scene", kQuietScene);
  const RunResult r = headless.Run({"500", "100"}, {"--scene", (headless.folder() / "quiet.scene").string(), "--sweeps",
                                                    "2", "--screenshot", (headless.folder() / "screen.png").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadPng(headless.folder() / "screen.png");
}

// Whether the window shows the screen laid into `rect` of the picture (its 640 x 496 pixels) by
// nearest pixels, and black around the picture. A pixel is looked at only where the screen's
// pixel it comes from lies amid eight of its own colour, so that how a scaler rounds does not
// matter, but a picture cut, moved or out of its proportions does.
std::string ShowsTheScreen(const VirtualDisplay::Image& window, const PictureRect& rect,
                           const VirtualDisplay::Image& screen) {
  auto at = [](const VirtualDisplay::Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return std::array<uint8_t, 3>{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
  };
  int compared = 0;
  for (int y = 0; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x) {
      const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      if (!inside) {
        if (at(window, x, y) != std::array<uint8_t, 3>{0, 0, 0})
          return "not black beside the picture at " + std::to_string(x) + "," + std::to_string(y);
        continue;
      }
      const int sx = static_cast<int>(int64_t{x - rect.x} * screen.width / rect.width);
      const int sy = static_cast<int>(int64_t{y - rect.y} * kPictureHeight / rect.height);
      if (sx < 1 || sy < 1 || sx >= screen.width - 1 || sy >= screen.height - 1) continue;
      bool uniform = true;
      for (int dy = -1; dy <= 1 && uniform; ++dy)
        for (int dx = -1; dx <= 1 && uniform; ++dx) uniform = at(screen, sx + dx, sy + dy) == at(screen, sx, sy);
      if (!uniform) continue;
      ++compared;
      if (at(window, x, y) != at(screen, sx, sy))
        return "the pixel at " + std::to_string(x) + "," + std::to_string(y) + " is not the screen's at " +
               std::to_string(sx) + "," + std::to_string(sy);
    }
  return compared > rect.width * rect.height / 4 ? "" : "too little of the screen to compare";
}

struct Desk {
  const char* name;
  int width, height;
  bool windowManager;
  int firstScale;
  std::vector<std::string> options = {};
  PictureLayout layout = {640, kPictureHeight};
  int topPanel = 0;  // rows of a desktop panel along the top, which windows keep out of
};

class WindowSizeE2eTest : public ::testing::TestWithParam<Desk> {
 protected:
  void SetUp() override {
    std::string missing = VirtualDisplay::Missing();
    if (missing.empty() && GetParam().windowManager && !VirtualDisplay::HaveWindowManager()) missing = "openbox";
    if (!missing.empty()) {
      if (InCi()) FAIL() << missing << " missing; scripts/setup.sh installs it";
      GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)";
    }
    display_.emplace(std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + "x24");
    if (GetParam().windowManager) {
      ASSERT_TRUE(display_->StartWindowManager()) << "openbox did not start";
    }
    if (GetParam().topPanel > 0) {
      ASSERT_TRUE(display_->AddTopPanel(GetParam().topPanel))
          << "the panel was not taken off the usable area along the top";
    }
    std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder_.path() / "BASE.DAT");
    folder_.Write("quiet.scene", kQuietScene);
  }

  // The analyzer in a window, the entries typed by --center and --span, its markers off the plot.
  // Unpaced: a sweep at the real unit's pace shows its plot box cleared for most of its seconds,
  // and the pictures are compared with a whole screen.
  unsigned long Start(const std::vector<std::string>& extra = {}) {
    Child::Setup setup;
    setup.args = {DSA98_BINARY, "--display", "window", "--workdir", folder_.path().string(), "--scene",
                  (folder_.path() / "quiet.scene").string(), "--center", "500", "--span", "100", "--sweep-rate",
                  "max"};
    setup.args.insert(setup.args.end(), extra.begin(), extra.end());
    setup.env = {display_->DisplayEnv(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", kNoLeakCheck};
    setup.err = folder_.path() / "stderr.txt";
    child_.emplace(setup);
    const std::optional<unsigned long> window = display_->FindWindow("dsa98", 30s);
    if (!window) return 0;
    EXPECT_TRUE(display_->Focus(*window));
    EXPECT_TRUE(display_->Key("alt+l"));
    return *window;
  }

  // The window's geometry once it has held still for a moment.
  VirtualDisplay::Geometry SettledGeometry(unsigned long window) {
    VirtualDisplay::Geometry last = display_->WindowGeometry(window);
    for (int still = 0, k = 0; still < 5 && k < 200; ++k) {
      std::this_thread::sleep_for(50ms);
      const VirtualDisplay::Geometry now = display_->WindowGeometry(window);
      still = now == last ? still + 1 : 0;
      last = now;
    }
    return last;
  }

  // The picture of the window once it shows the screen at the place FitPicture gives it.
  std::string AwaitScreenIn(unsigned long window, const PictureLayout& layout, const VirtualDisplay::Image& screen,
                            VirtualDisplay::Image& shown) {
    std::string why = "no picture";
    for (int k = 0; k < 100; ++k) {
      shown = display_->Capture(window);
      if (!shown.rgb.empty()) {
        why = ShowsTheScreen(shown, FitPicture(shown.width, shown.height, layout), screen);
        if (why.empty()) return why;
      }
      std::this_thread::sleep_for(100ms);
    }
    return why;
  }

  std::string Err() const { return folder_.Read("stderr.txt"); }
  std::string Named(const std::string& what) const { return std::string("window-") + GetParam().name + "-" + what + ".png"; }

  std::optional<VirtualDisplay> display_;
  testing::TempFolder folder_;
  std::optional<Child> child_;
};

TEST_P(WindowSizeE2eTest, TheFirstWindowFitsF11FillsAndRestoresOddSizesKeepThePicture) {
  const Desk& desk = GetParam();
  const VirtualDisplay::Image screen = HeadlessScreen();
  ASSERT_EQ(screen.width, 640);
  const PictureLayout& layout = desk.layout;
  const unsigned long window = Start(desk.options);
  ASSERT_NE(window, 0u) << Err();

  // The first window: the largest whole scale, and whole on the screen with its frame.
  const VirtualDisplay::Geometry first = SettledGeometry(window);
  EXPECT_EQ(first.width, 640 * desk.firstScale);
  EXPECT_EQ(first.height, ShownHeight(layout, desk.firstScale));
  EXPECT_GE(first.x - first.left, 0);
  EXPECT_GE(first.y - first.top, desk.topPanel) << "the window lies under the panel";
  EXPECT_LE(first.x + first.width + first.right, desk.width);
  EXPECT_LE(first.y + first.height + first.bottom, desk.height);
  if (desk.windowManager) {
    EXPECT_GT(first.top, 0) << "the window manager put no frame around the window";
  }
  VirtualDisplay::Image shown;
  EXPECT_EQ(AwaitScreenIn(window, layout, screen, shown), "") << Err();
  KeepForTheRecord(shown, Named("first"));

  // F11: the whole screen, the picture at the largest whole scale in its middle.
  ASSERT_TRUE(display_->Key("F11"));
  std::this_thread::sleep_for(300ms);
  const VirtualDisplay::Geometry full = SettledGeometry(window);
  EXPECT_EQ(std::make_pair(full.x, full.y), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(full.width, full.height), std::make_pair(desk.width, desk.height));
  EXPECT_EQ(AwaitScreenIn(window, layout, screen, shown), "") << Err();
  KeepForTheRecord(shown, Named("full-screen"));

  // F11 again: back where it was, as big as it was.
  ASSERT_TRUE(display_->Key("F11"));
  std::this_thread::sleep_for(300ms);
  const VirtualDisplay::Geometry back = SettledGeometry(window);
  EXPECT_EQ(std::make_pair(back.x, back.y), std::make_pair(first.x, first.y));
  EXPECT_EQ(std::make_pair(back.width, back.height), std::make_pair(first.width, first.height));
  EXPECT_EQ(AwaitScreenIn(window, layout, screen, shown), "") << Err();

  // Odd sizes, smaller and bigger than the picture: the picture whole, proportions kept.
  for (auto [width, height] : {std::pair{901, 333}, std::pair{1001, 777}, std::pair{333, 901}}) {
    if (width > desk.width || height > desk.height) continue;
    ASSERT_TRUE(display_->Xdotool({"windowsize", std::to_string(window), std::to_string(width), std::to_string(height)}));
    std::this_thread::sleep_for(300ms);
    const VirtualDisplay::Geometry resized = SettledGeometry(window);
    EXPECT_EQ(std::make_pair(resized.width, resized.height), std::make_pair(width, height));
    EXPECT_EQ(AwaitScreenIn(window, layout, screen, shown), "") << width << "x" << height << "\n" << Err();
    KeepForTheRecord(shown, Named(std::to_string(width) + "x" + std::to_string(height)));
  }
  ASSERT_TRUE(display_->Type("7"));
  const std::optional<int> status = child_->Wait(30s);
  EXPECT_EQ(status, 0) << Err() << (status ? "" : ThreadReport(child_->pid()));
}

INSTANTIATE_TEST_SUITE_P(Desks, WindowSizeE2eTest,
                         ::testing::Values(Desk{"1366x768", 1366, 768, false, 1},
                                           Desk{"1366x768-openbox-panel", 1366, 768, true, 1, {}, {640, kPictureHeight},
                                                100},
                                           Desk{"1920x1080", 1920, 1080, false, 2},
                                           Desk{"1920x1080-openbox", 1920, 1080, true, 2},
                                           // A panel that leaves too little of the height for scale 2.
                                           Desk{"1920x1080-openbox-panel", 1920, 1080, true, 1, {},
                                                {640, kPictureHeight}, 150},
                                           // The PC-98 monitor's proportions, filled at any scale.
                                           Desk{"1366x768-openbox-fit-4x3", 1366, 768, true, 1,
                                                {"--scale", "fit", "--aspect", "4:3"},
                                                {640, kPictureHeight, true, true}}),
                         [](const ::testing::TestParamInfo<Desk>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace dsa98::e2e
