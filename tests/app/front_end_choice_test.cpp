// The choice of the front end, for each display option and each world the program may find.
#include "app/front_end_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace dsa98 {
namespace {

struct World {
  const char* name;
  const char* window;    // why no window, "" when one can be opened
  const char* terminal;  // why no terminal, "" when it is usable
};

const World kDesktop{"Desktop", "", ""};
const World kTerminal80x25{"Terminal80x25", "no display", ""};
const World kTerminal79x24{"Terminal79x24", "no display", "the terminal is 79x24 (needs 80x24)"};
const World kPipe{"Pipe", "no display", "no terminal"};

struct Case {
  World world;
  DisplayChoice display;
  bool keys;
  DisplayChoice kind;
  const char* error;  // "" when the choice succeeds
};

class FrontEndChoiceTest : public ::testing::TestWithParam<Case> {};

TEST_P(FrontEndChoiceTest, ChoosesOrSaysWhatIsMissing) {
  const Case& c = GetParam();
  int windowAsked = 0;
  FrontEndChoice choice = ChooseFrontEnd(
      c.display, c.keys, [&] { ++windowAsked; return std::string(c.world.window); },
      [&] { return std::string(c.world.terminal); });
  EXPECT_EQ(choice.error, c.error);
  if (choice.error.empty()) {
    EXPECT_EQ(choice.kind, c.kind);
  }
  // The display is opened only when a window may be the answer.
  const bool mayBeWindow = c.display == DisplayChoice::Window || (c.display == DisplayChoice::Auto && !c.keys);
  EXPECT_EQ(windowAsked, mayBeWindow ? 1 : 0);
}

constexpr const char* kNothing80x24 =
    "no display, the terminal is 79x24 (needs 80x24), and no --keys script (give one for a run without a screen)";
constexpr const char* kNothingPipe =
    "no display, no terminal, and no --keys script (give one for a run without a screen)";

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  static const char* const kNames[] = {"auto", "window", "terminal", "headless"};
  return std::string(info.param.world.name) + "_" + kNames[static_cast<int>(info.param.display)] +
         (info.param.keys ? "_keys" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, FrontEndChoiceTest,
    ::testing::Values(
        Case{kDesktop, DisplayChoice::Auto, false, DisplayChoice::Window, ""},
        Case{kTerminal80x25, DisplayChoice::Auto, false, DisplayChoice::Terminal, ""},
        Case{kTerminal79x24, DisplayChoice::Auto, false, DisplayChoice::Headless, kNothing80x24},
        Case{kPipe, DisplayChoice::Auto, false, DisplayChoice::Headless, kNothingPipe},
        // A key script is played headless wherever the program runs.
        Case{kDesktop, DisplayChoice::Auto, true, DisplayChoice::Headless, ""},
        Case{kTerminal79x24, DisplayChoice::Auto, true, DisplayChoice::Headless, ""},
        Case{kPipe, DisplayChoice::Auto, true, DisplayChoice::Headless, ""},
        Case{kDesktop, DisplayChoice::Window, false, DisplayChoice::Window, ""},
        Case{kPipe, DisplayChoice::Window, false, DisplayChoice::Window,
             "cannot open a window: no display; use --display terminal or headless"},
        Case{kDesktop, DisplayChoice::Terminal, false, DisplayChoice::Terminal, ""},
        Case{kTerminal79x24, DisplayChoice::Terminal, false, DisplayChoice::Terminal,
             "cannot use the terminal: the terminal is 79x24 (needs 80x24); use --display window or headless"},
        Case{kPipe, DisplayChoice::Headless, false, DisplayChoice::Headless, ""}),
    CaseName);

}  // namespace
}  // namespace dsa98
