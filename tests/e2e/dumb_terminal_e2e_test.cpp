// A terminal called "dumb" gets the screen on its one screen and in one colour: neither the
// alternate screen nor colour sequences, which it would show as text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// TERM for the programs the test starts, as it was again at the end.
class TermIs {
 public:
  explicit TermIs(const char* term) {
    if (const char* before = std::getenv("TERM")) before_ = before;
    ::setenv("TERM", term, 1);
  }
  ~TermIs() {
    if (before_) ::setenv("TERM", before_->c_str(), 1);
    else ::unsetenv("TERM");
  }
  TermIs(const TermIs&) = delete;
  TermIs& operator=(const TermIs&) = delete;

 private:
  std::optional<std::string> before_;
};

std::string RunInTheTerminal() {
  WorkFolder work("");
  LiveOptions options;
  options.terminal = true;
  LiveRun run({"--display", "terminal", "--workdir", work.path().string()}, work.path(), options);
  EXPECT_TRUE(run.WaitForTerminal("Center MHz"));
  run.Type("500\r100\r");
  EXPECT_TRUE(run.WaitForTerminal("Zspan"));
  run.Type("\x03");
  run.WaitForTerminal("Break");
  run.Type("x");
  EXPECT_EQ(run.Wait(), 130) << run.err();
  return run.terminalOutput();
}

TEST(DumbTerminal, GetsNoAlternateScreenAndNoColours) {
  const std::regex colour("\x1b\\[[0-9;]*m");
  {
    TermIs term("xterm");
    const std::string output = RunInTheTerminal();
    EXPECT_THAT(output, HasSubstr("\x1b[?1049h"));
    EXPECT_TRUE(std::regex_search(output, colour));
  }
  TermIs term("dumb");
  const std::string output = RunInTheTerminal();
  EXPECT_THAT(output, Not(HasSubstr("\x1b[?1049")));
  EXPECT_FALSE(std::regex_search(output, colour));
  EXPECT_THAT(output, HasSubstr("Zspan"));
}

}  // namespace
}  // namespace dsa98::e2e
