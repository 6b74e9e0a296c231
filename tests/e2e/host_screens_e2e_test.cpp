// The host layer as a user sees it: in a terminal under tmux the readout below row 25 names the
// carrier's frequency and level, the level labels read as text, the help shows and goes; in a
// window on a virtual X server the readout strip below the screen shows what the screenshot with
// the layer shows, and that picture is the headless run's. The pictures with the layer are kept
// in the build's test-output folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "e2e/run_binary.h"
#include "e2e/tmux_session.h"
#include "e2e/x_display.h"

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// A quiet scene: every sweep the same, so that what is read does not depend on when.
constexpr char kQuietScene[] = "seed 1\nnoise -72 0\ncarrier 450 -30\ncarrier 560 -50\n";

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Keeps a picture of the test where the build's test output is: build/PRESET/test-output/.
void KeepForTheRecord(const std::filesystem::path& picture, const std::string& name) {
  const std::filesystem::path folder = DSA98_TEST_OUTPUT;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::copy_file(picture, folder / name, std::filesystem::copy_options::overwrite_existing, error);
  std::cout << "picture with the host layer: " << (folder / name).string() << "\n";
}

std::optional<std::filesystem::path> AwaitFile(const std::filesystem::path& folder, const std::string& suffix,
                                               std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("dsa98-") && name.ends_with(suffix)) {
        std::this_thread::sleep_for(100ms);  // placed by a rename: whole once it is there
        return entry.path();
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

// ---- The terminal under tmux ----

std::string LineWith(const std::string& screen, const std::string& start) {
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(start)) return line;
  return {};
}

TEST(HostTerminalE2eTest, TheReadoutNamesTheCarrierAndTheHelpShowsAndGoes) {
  if (!TmuxSession::Available()) {
    if (InCi()) FAIL() << "tmux missing; scripts/setup.sh installs it";
    GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";
  }
  testing::TempFolder folder;
  std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder.path() / "BASE.DAT");
  folder.Write("quiet.scene", kQuietScene);
  TmuxSession tmux(folder.path(), std::string(DSA98_BINARY) +
                                      " --display terminal --scene quiet.scene --center 500 --span 200 2> err.txt");
  // The readout on row 26 once the first sweep is drawn. Each wait is for the whole of what is
  // checked: tmux shows a frame as far as it has read it, and a line may be caught half written.
  double mhz = 0, db = 0;
  auto reads = [&mhz, &db](const std::string& line, const char* format) {
    return std::sscanf(line.c_str(), format, &mhz, &db) == 2 && line.find("dBm") != std::string::npos;
  };
  const std::string screen = tmux.AwaitScreen(
      [&](const std::string& s) {
        return reads(LineWith(s, "Peak "), "Peak %lf MHz %lf dBm") && s.find("10 dB/div") != std::string::npos &&
               s.find("-30dB") != std::string::npos;
      },
      20s);
  ASSERT_TRUE(reads(LineWith(screen, "Peak "), "Peak %lf MHz %lf dBm")) << screen;
  EXPECT_DOUBLE_EQ(mhz, 450.0);
  EXPECT_NEAR(db, -30, 1.0);
  EXPECT_THAT(screen, HasSubstr("Scale: top line 0.0 dBm, 10 dB/div"));
  EXPECT_THAT(screen, HasSubstr("-30dB")) << "the level labels as text";

  // F10: M1 on the next peak to the right, the carrier of -50 dBm at 560 MHz; Alt+D the reference
  // there; Alt+2: M2 at the peak, 110 MHz and 20 dB from R.
  tmux.Keys("F10");
  const std::string marked = tmux.AwaitScreen(
      [&](const std::string& s) { return reads(LineWith(s, "M1*"), "M1* %lf MHz %lf dBm"); }, 10s);
  ASSERT_TRUE(reads(LineWith(marked, "M1*"), "M1* %lf MHz %lf dBm")) << marked;
  EXPECT_DOUBLE_EQ(mhz, 560.0);
  EXPECT_NEAR(db, -50, 1.0);
  tmux.Keys("M-d");
  tmux.Keys("M-2");
  const std::string delta = tmux.AwaitScreen(
      [&](const std::string& s) {
        const std::string line = LineWith(s, "M2*");
        return reads(line, "M2* %lf MHz %lf dBm") && mhz == 450.0 &&
               line.find(" dB", line.find("dBm") + 3) != std::string::npos &&
               LineWith(s, "R ").find("fixed") != std::string::npos;
      },
      10s);
  EXPECT_THAT(LineWith(delta, "M2*"), HasSubstr("-110.000 MHz  +20.")) << delta;
  EXPECT_THAT(LineWith(delta, "R "), HasSubstr("560.000 MHz")) << delta;

  tmux.Keys("F1");
  EXPECT_THAT(tmux.AwaitScreen(
                  [](const std::string& s) {
                    return s.find("dsa98 help") != std::string::npos && s.find("順次: each column is") != std::string::npos;
                  },
                  10s),
              HasSubstr("順次: each column is"));
  // The next key takes the help away and nothing else: a 7 would have ended the run.
  tmux.Literal("7");
  const std::string back = tmux.AwaitScreen(
      [](const std::string& s) {
        return s.find("Digital   Spectrum") != std::string::npos && s.find("dsa98 help") == std::string::npos;
      },
      10s);
  EXPECT_THAT(back, HasSubstr("Digital   Spectrum"));
  EXPECT_THAT(back, Not(HasSubstr("dsa98 help")));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "status")) << "the run ended";

  tmux.Keys("F12");
  std::optional<std::filesystem::path> layer = AwaitFile(folder.path(), "-layer.png", 10s);
  ASSERT_TRUE(layer) << tmux.Screen();
  KeepForTheRecord(*layer, "terminal-host-layer.png");
  tmux.Literal("7");
  for (int k = 0; k < 100 && !std::filesystem::exists(folder.path() / "status"); ++k) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(folder.Read("status"), "0\n") << folder.Read("err.txt");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "TEST.PRN"));
  EXPECT_THAT(folder.Read("err.txt"), HasSubstr("dsa98: screenshot " + folder.path().string() + "/dsa98-"));
}

// On the real clock a sweep of 1600 MHz takes the best part of a minute, and the analyzer shows
// nothing new while it reads its samples: F1 during that sweep shows the help at once all the
// same, while the readout still waits for the sweep's peak.
TEST(HostTerminalE2eTest, F1DuringALongSweepOnTheRealClockShowsAtOnce) {
  if (!TmuxSession::Available()) {
    if (InCi()) FAIL() << "tmux missing; scripts/setup.sh installs it";
    GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";
  }
  testing::TempFolder folder;
  std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder.path() / "BASE.DAT");
  TmuxSession tmux(folder.path(), std::string(DSA98_BINARY) +
                                      " --display terminal --clock real --center 800 --span 1600 2> err.txt");
  const std::string waiting = "Peak (after the first whole sweep)";
  ASSERT_THAT(tmux.AwaitText(waiting, 20s), HasSubstr(waiting)) << folder.Read("err.txt");
  tmux.Keys("F1");
  const std::string screen = tmux.AwaitText("dsa98 help", 10s);
  EXPECT_THAT(screen, HasSubstr("dsa98 help"));
  EXPECT_THAT(screen, HasSubstr(waiting)) << "the help came only with the end of the sweep";
}

// ---- The window on a virtual X server ----

TEST(HostWindowE2eTest, TheStripShowsTheReadoutOfTheLayersScreenshot) {
  if (std::string missing = VirtualDisplay::Missing(); !missing.empty()) {
    if (InCi()) FAIL() << missing << " missing; scripts/setup.sh installs it";
    GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)";
  }
  VirtualDisplay display;
  testing::TempFolder folder;
  std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder.path() / "BASE.DAT");
  folder.Write("quiet.scene", kQuietScene);
  Child::Setup setup;
  setup.args = {DSA98_BINARY, "--display", "window", "--workdir", folder.path().string(), "--scene",
                (folder.path() / "quiet.scene").string(), "--center", "500", "--span", "200"};
  setup.env = {display.DisplayEnv(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", kNoLeakCheck};
  setup.err = folder.path() / "stderr.txt";
  Child child(setup);
  const std::optional<unsigned long> window = display.FindWindow("dsa98", 30s);
  ASSERT_TRUE(window) << folder.Read("stderr.txt");
  ASSERT_TRUE(display.Focus(*window));
  std::optional<VirtualDisplay::Image> picture = display.AwaitNewPicture(*window, {}, 30s);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 1280);
  ASSERT_EQ(picture->height, 992) << "400 rows of the screen and 96 of the readout, twice";
  // A click on the carrier at 560 MHz (column 400 of the plot, x 480 of the screen) puts the
  // marker there.
  ASSERT_TRUE(display.Xdotool({"mousemove", "--window", std::to_string(*window), "960", "300", "click", "1"}));
  picture = display.AwaitNewPicture(*window, *picture, 10s);
  ASSERT_TRUE(picture) << "the click changed nothing";
  ASSERT_TRUE(display.Key("F12"));
  const std::optional<std::filesystem::path> layer = AwaitFile(folder.path(), "-layer.png", 20s);
  ASSERT_TRUE(layer) << folder.Read("stderr.txt");
  KeepForTheRecord(*layer, "window-host-layer.png");
  const VirtualDisplay::Image shot = ReadPng(*layer);
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 496);
  // The window's strip shows the screenshot's readout: the peak and the marker table (the sweep
  // count goes on, and the last row tells of the screenshot itself by now).
  const VirtualDisplay::Image now = display.Capture(*window);
  EXPECT_TRUE(Rows(now, 800, 96) == ScaledBy(Rows(shot, 400, 48), 2)) << "the strip is not the readout of the screenshot";
  ASSERT_TRUE(display.Type("7"));
  const std::optional<int> status = child.Wait(30s);
  EXPECT_EQ(status, 0) << folder.Read("stderr.txt") << (status ? "" : ThreadReport(child.pid()));

  // The same run headless, the marker put on that carrier by F10: the same picture with the layer.
  AnalyzerRun headless;
  headless.UseShippedBaseDat();
  headless.WriteFile("quiet.scene", kQuietScene);
  const RunResult r = headless.Run({"{f10}{f12}", "7"}, {"--scene", (headless.folder() / "quiet.scene").string(),
                                                          "--center", "500", "--span", "200"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::optional<std::filesystem::path> expected = AwaitFile(headless.folder(), "-layer.png", 1s);
  ASSERT_TRUE(expected);
  // The screen with the markers over it, and the readout's peak and marker rows; the sweep's facts
  // below them differ: the window sweeps on at the real unit's pace, the headless run stopped.
  const VirtualDisplay::Image headlessShot = ReadPng(*expected);
  EXPECT_TRUE(Rows(shot, 0, 448) == Rows(headlessShot, 0, 448)) << "the window's picture with the layer is not the headless one";
}

}  // namespace
}  // namespace dsa98::e2e
