// Which front end the binary and scripts/run.sh take in each world a user may start them in: a
// desktop with a display, a terminal of 80x25, one of 80x24, and a pipe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/x_display.h"
#include "support/temp_folder.h"

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// The sequence that switches an xterm to its alternate screen. Finding it in the output tells that
// the terminal front end was started.
constexpr char kAlternateScreen[] = "\x1b[?1049h";

// A pseudo terminal of a given size for the program's standard input, output and error.
class Pty {
 public:
  Pty(unsigned short columns, unsigned short rows) {
    // O_NOCTTY keeps the pseudo terminal from becoming the controlling terminal of the test, and
    // O_CLOEXEC keeps this descriptor out of the programs it starts.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    // The test holds its own slave descriptor until the end. On Linux, reading the master fails
    // once the last slave is closed, so this keeps the rest of the output readable after the
    // program has ended.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("no pty slave");
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    // The size has to be set before the program starts, since its choice of front end depends on
    // it.
    ioctl(slave_, TIOCSWINSZ, &size);
  }
  ~Pty() {
    close(slave_);
    close(master_);
  }
  // The descriptors are only lent; the Pty still closes the slave, so it has to outlive the start
  // of the child.
  void Give(Child::Setup& setup) const { setup.stdinFd = setup.stdoutFd = setup.stderrFd = slave_; }
  void Type(const std::string& bytes) const { (void)!write(master_, bytes.data(), bytes.size()); }
  // Reads what came until `marker` is there or the timeout passes.
  bool ReadUntil(const std::string& marker, std::chrono::milliseconds timeout) {
    // The search covers everything read so far, so a marker split over two reads is found, and one
    // that came earlier counts at once.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output.find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline) Drain(50);
    return output.find(marker) != std::string::npos;
  }
  void Drain(int ms) {
    pollfd fd{master_, POLLIN, 0};
    // Polling first bounds the wait, as read would block on a silent terminal. A timeout or an
    // error leaves the output as it was.
    if (poll(&fd, 1, ms) <= 0) return;
    char buffer[8192];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
  }
  std::string output;

 private:
  int master_ = -1, slave_ = -1;
};

// Ctrl+C until the program has ended: the break, then the key its report waits for.
std::optional<int> BreakUntilEnded(Child& child, Pty& pty) {
  // A later Ctrl+C also serves as the key that closes the report. The rounds last at most about 30
  // s (60 x 10 x 50 ms), and draining in between keeps the program from blocking on a full
  // terminal buffer.
  for (int k = 0; k < 60; ++k) {
    pty.Type("\x03");
    for (int i = 0; i < 10; ++i) {
      pty.Drain(50);
      if (std::optional<int> status = child.Wait(0ms)) return status;
    }
  }
  return child.Wait(1s);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Blank values keep the desktop that the tests themselves run on from changing the choice.
std::vector<std::string> NoDisplay() { return {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}; }

// A copy of what run.sh needs, so that its demo/ folder is the test's own.
class RunScript {
 public:
  RunScript() {
    const std::filesystem::path source = DSA98_SOURCE_DIR;
    std::filesystem::create_directories(root_.path() / "scripts");
    std::filesystem::create_directories(root_.path() / "examples");
    std::filesystem::copy_file(source / "scripts/run.sh", root_.path() / "scripts/run.sh");
    for (const char* name : {"BASE.DAT", "demo.keys"})
      std::filesystem::copy_file(source / "examples" / name, root_.path() / "examples" / name);
  }
  // How the program is started: plain (no script) or through run.sh.
  Child::Setup Setup(bool throughRunScript, std::vector<std::string> env) const {
    Child::Setup setup;
    if (throughRunScript) {
      setup.args = {"bash", (root_.path() / "scripts/run.sh").string()};
      // Points the copied script at the binary under test.
      env.push_back(std::string("DSA98_BINARY=") + DSA98_BINARY);
    } else {
      // Started without the script, the binary works in the root folder itself and needs BASE.DAT
      // there. Overwriting allows Setup to be called again on the same object.
      std::filesystem::copy_file(root_.path() / "examples/BASE.DAT", root_.path() / "BASE.DAT",
                                 std::filesystem::copy_options::overwrite_existing);
      setup.args = {DSA98_BINARY, "--workdir", root_.path().string()};
    }
    env.push_back("TERM=xterm");
    setup.env = env;
    setup.cwd = root_.path();
    return setup;
  }
  const std::filesystem::path& root() const { return root_.path(); }

 private:
  testing::TempFolder root_;
};

// The parameter is false for the binary started directly and true for a start through run.sh.
class FrontEndChoiceE2eTest : public ::testing::TestWithParam<bool> {};

TEST_P(FrontEndChoiceE2eTest, ADisplayGetsTheWindow) {
  if (std::string missing = VirtualDisplay::Missing(); !missing.empty()) {
    // On a CI machine a missing tool is a failure, so that the window test cannot drop out
    // unnoticed; elsewhere it is skipped.
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << missing << " missing";
    GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)";
  }
  VirtualDisplay display;
  RunScript script;
  // Started from a terminal big enough for the terminal front end: the window still comes first.
  Pty pty(100, 30);
  Child::Setup setup = script.Setup(GetParam(), {display.DisplayEnv(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", kNoLeakCheck});
  pty.Give(setup);
  Child child(setup);
  std::optional<unsigned long> window = display.FindWindow("dsa98", 60s);
  ASSERT_TRUE(window) << pty.output;
  display.RequestClose(*window);
  std::optional<int> status;
  // Up to 30 s (600 x 50 ms) for the program to end, reading its output meanwhile.
  for (int k = 0; k < 600 && !status; ++k) {
    pty.Drain(50);
    status = child.Wait(0ms);
  }
  // Closing the window ends the program with the same status as a break.
  EXPECT_EQ(status, 130) << pty.output;
  EXPECT_THAT(pty.output, ::testing::Not(HasSubstr(kAlternateScreen)));
}

TEST_P(FrontEndChoiceE2eTest, ATerminalOf80x25GetsTheTerminal) {
  RunScript script;
  Pty pty(80, 25);
  Child::Setup setup = script.Setup(GetParam(), NoDisplay());
  pty.Give(setup);
  Child child(setup);
  // Ctrl+C may only be typed once the prompt is up, hence the wait for the screen first and then
  // for "Center".
  ASSERT_TRUE(pty.ReadUntil(kAlternateScreen, 60s)) << pty.output;
  ASSERT_TRUE(pty.ReadUntil("Center", 30s)) << pty.output;
  EXPECT_EQ(BreakUntilEnded(child, pty), 130) << pty.output;
}

// Too small a terminal, or none: the binary says what was missing; run.sh plays its demo.
TEST_P(FrontEndChoiceE2eTest, ATerminalOf80x24OrAPipeGetsTheMessageOrTheDemo) {
  for (bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "80x24");
    RunScript script;
    Pty pty(80, 24);
    Child::Setup setup = script.Setup(GetParam(), NoDisplay());
    if (pipe) {
      setup.out = script.root() / "out.txt";
      // Both streams go to one file, so the message is found whichever of them carries it.
      setup.err = script.root() / "out.txt";
    } else {
      pty.Give(setup);
    }
    Child child(setup);
    std::optional<int> status;
    for (int k = 0; k < 1200 && !status; ++k) {
      // In the pipe case nothing is attached to the pseudo terminal, and this is merely the 50 ms
      // pause between two looks at the child.
      pty.Drain(50);
      status = child.Wait(0ms);
    }
    // Picks up what was written between the last read and the end of the program.
    pty.Drain(100);
    const std::string said = pipe ? ReadAll(script.root() / "out.txt") : pty.output;
    if (GetParam()) {
      EXPECT_EQ(status, 0) << said;
      EXPECT_THAT(said, HasSubstr("screenshot: " + (script.root() / "demo/screen.png").string() + ", exit status 0"));
      EXPECT_TRUE(std::filesystem::exists(script.root() / "demo/screen.png"));
    } else {
      EXPECT_EQ(status, 2) << said;
      EXPECT_THAT(said, HasSubstr(pipe ? "dsa98: no display, no terminal, and no --keys script"
                                       : "dsa98: no display, the terminal is 80x24 (needs 80x25), and no --keys script"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, FrontEndChoiceE2eTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "RunScript" : "Binary"; });

TEST(RunScriptE2eTest, RelativePathsMeanWhatTheyMeanWhereItWasCalled) {
  RunScript script;
  testing::TempFolder caller;
  caller.Write("my.keys", "500\n200\n");
  Child::Setup setup = script.Setup(true, NoDisplay());
  setup.args.insert(setup.args.end(), {"--display", "headless", "--keys", "my.keys", "--sweeps", "1", "--text-dump",
                                       "screen.txt"});
  // Replaces the script's root that Setup chose, so my.keys and screen.txt can only be found if
  // relative paths are taken from the caller's folder.
  setup.cwd = caller.path();
  ASSERT_EQ(RunCommand(setup, 60s), 0);
  EXPECT_THAT(caller.Read("screen.txt"), HasSubstr("Digital"));
  // The work folder is still the demo/ folder beside the script, not the one it was called from.
  EXPECT_TRUE(std::filesystem::exists(script.root() / "demo/BASE.DAT"));
}

}  // namespace
}  // namespace dsa98::e2e
