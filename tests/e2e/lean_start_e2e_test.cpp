// The window is a module the program opens only to show a window: a run headless or in a terminal
// maps no display library (SDL, X11, OpenGL), even with a display in the environment, and a
// program without its module says so when a window is asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/live_run.h"
#include "e2e/x_display.h"
#include "support/temp_folder.h"

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// The display libraries among the files a process has mapped, or what a listing names of them.
std::string DisplayLibrariesIn(const std::string& listing) {
  std::istringstream lines(listing);
  std::string found;
  for (std::string line; std::getline(lines, line);)
    for (const char* library : {"libSDL2", "libX11", "libxcb", "libGL", "libEGL", "libLLVM", "dsa98-window"})
      if (line.find(library) != std::string::npos) found += line + "\n";
  return found;
}

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MapsOf(pid_t pid) { return ProcFile(pid, "maps"); }

// The program waits to read its standard input.
bool AwaitsInput(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ProcFile(pid, "wchan").find("pipe_read") != std::string::npos) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A display named in the environment, so that nothing but the front end's choice keeps SDL out.
class LeanStartTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("DISPLAY", ":9999", 1); }
  void TearDown() override { unsetenv("DISPLAY"); }
};

TEST_F(LeanStartTest, TheProgramLinksNoDisplayLibrary) {
  Child::Setup setup;
  setup.args = {"ldd", DSA98_BINARY};
  std::string out;
  ASSERT_EQ(RunCommand(setup, 30s, &out), 0);
  EXPECT_THAT(out, HasSubstr("libc.so"));
  EXPECT_EQ(DisplayLibrariesIn(out), "");
}

TEST_F(LeanStartTest, AHeadlessRunMapsNoDisplayLibrary) {
  for (const char* display : {"auto", "headless"}) {
    SCOPED_TRACE(display);
    WorkFolder work("");
    LiveOptions options;
    options.inputStaysOpen = true;  // the program waits for the rest of its key script
    LiveRun run({"--display", display, "--workdir", work.path().string(), "--keys", "-"}, work.path(), options);
    run.Type("500\n");
    ASSERT_TRUE(AwaitsInput(run.pid())) << run.err();
    EXPECT_EQ(DisplayLibrariesIn(MapsOf(run.pid())), "");
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(10s), 128 + SIGTERM) << run.err();
  }
}

TEST_F(LeanStartTest, ATerminalRunMapsNoDisplayLibrary) {
  WorkFolder work("");
  LiveOptions options;
  options.terminal = true;
  LiveRun run({"--display", "terminal", "--workdir", work.path().string()}, work.path(), options);
  ASSERT_TRUE(run.WaitForTerminal("Center MHz")) << run.err();
  EXPECT_EQ(DisplayLibrariesIn(MapsOf(run.pid())), "");
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(10s), 128 + SIGTERM) << run.err();
}

// The program copied alone into a folder of its own: no module beside it, none installed near it.
TEST(WindowModuleE2eTest, AProgramWithoutItsModuleSaysSo) {
  testing::TempFolder folder;
  const std::filesystem::path alone = folder.path() / "bin" / "dsa98";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(DSA98_BINARY, alone);
  std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder.path() / "BASE.DAT");
  Child::Setup setup;
  setup.args = {alone.string(), "--display", "window", "--workdir", folder.path().string()};
  setup.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen", kNoLeakCheck};
  setup.err = folder.path() / "err.txt";
  EXPECT_EQ(RunCommand(setup, 30s), 2);
  const std::filesystem::path bin = std::filesystem::canonical(alone.parent_path());
  EXPECT_EQ(folder.Read("err.txt"), "dsa98: cannot open a window: the window's module dsa98-window.so is missing "
                                    "(looked in " + bin.string() + " and " +
                                        (bin / DSA98_BINARY_TO_MODULES).lexically_normal().string() +
                                        "); use --display terminal or headless\n");
  // Under --display auto with a display named, the window is still asked for first, and its
  // missing module is named among what was missing.
  setup.args = {alone.string(), "--workdir", folder.path().string()};
  EXPECT_EQ(RunCommand(setup, 30s), 2);
  EXPECT_THAT(folder.Read("err.txt"), HasSubstr("dsa98: the window's module dsa98-window.so is missing"));
}

}  // namespace
}  // namespace dsa98::e2e
