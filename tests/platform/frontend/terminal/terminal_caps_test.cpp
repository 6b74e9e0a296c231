// What the terminal says of itself: its locale, its terminfo entry, COLORTERM, and its answers to
// the queries at start.
#include "platform/frontend/terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <string>

namespace dsa98 {
namespace {

struct CapsCase {
  const char* name;
  const char* term;
  const char* colorTerm;
  const char* locale;
  // Empty when there is no entry for the terminal, which differs from an entry that lists no
  // abilities: "unknown" still gets eight colours and a cursor, while "noCursor" gets neither.
  std::optional<TerminfoFacts> terminfo;
  TerminalCapabilities expected;
};

class TerminalCapsTest : public ::testing::TestWithParam<CapsCase> {};

TEST_P(TerminalCapsTest, WhatTheTerminalSaysItHas) {
  const CapsCase& c = GetParam();
  EXPECT_EQ(CapabilitiesOf(TerminalFacts{c.term, c.colorTerm, c.locale, c.terminfo}), c.expected);
}

// In order: the number of colours, cursor positioning, and the alternate screen. A count of -1
// means no colours.
constexpr TerminfoFacts kXterm256{256, true, true};
constexpr TerminfoFacts kXterm{8, true, true};
constexpr TerminfoFacts kVt100{-1, true, false};
constexpr TerminfoFacts kDumb{-1, false, false};

// UTF-8 follows the locale's character set, spelt "UTF-8" or "utf8", except for the terminal named
// "dumb", which never gets it; "printer" has the same terminfo facts and keeps it. COLORTERM
// raises 256 colours to Direct but adds none where terminfo has none.
INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalCapsTest,
    ::testing::Values(
        CapsCase{"xterm256", "xterm-256color", "", "en_US.UTF-8", kXterm256, {true, ColourDepth::Indexed256, true, true}},
        CapsCase{"truecolor", "xterm-256color", "truecolor", "C.utf8", kXterm256, {true, ColourDepth::Direct, true, true}},
        CapsCase{"xterm", "xterm", "", "de_DE.UTF-8", kXterm, {true, ColourDepth::Eight, true, true}},
        CapsCase{"cLocale", "xterm-256color", "", "C", kXterm256, {false, ColourDepth::Indexed256, true, true}},
        CapsCase{"noLocale", "xterm", "", "", kXterm, {false, ColourDepth::Eight, true, true}},
        CapsCase{"latin1", "xterm", "", "de_DE.ISO-8859-1", kXterm, {false, ColourDepth::Eight, true, true}},
        // vt100: no colours, and COLORTERM does not give it any; no alternate screen.
        CapsCase{"vt100", "vt100", "truecolor", "C.UTF-8", kVt100, {true, ColourDepth::None, true, false}},
        CapsCase{"dumb", "dumb", "truecolor", "C.UTF-8", kDumb, {false, ColourDepth::None, false, false}},
        CapsCase{"dumbWithoutTerminfo", "dumb", "", "C.UTF-8", std::nullopt, {false, ColourDepth::None, false, false}},
        CapsCase{"noCursor", "printer", "", "C.UTF-8", kDumb, {true, ColourDepth::None, false, false}},
        CapsCase{"unknown", "no-such-terminal", "", "C.UTF-8", std::nullopt, {true, ColourDepth::Eight, true, true}}),
    [](const ::testing::TestParamInfo<CapsCase>& info) { return std::string(info.param.name); });

TEST(TerminalAnswersTest, SixelIsAttributeFourOfTheDeviceAttributes) {
  TerminalAnswers answers;
  // The first number of the answer, 62, is the terminal's class, and the attributes follow it, so
  // only a 4 after the first place means sixel.
  answers.Feed("\x1b[?62;4;22c");
  EXPECT_TRUE(answers.complete());
  EXPECT_TRUE(answers.sixel());
  EXPECT_FALSE(answers.kitty());
  EXPECT_EQ(ResolveGraphics(TerminalGraphics::Auto, answers), TerminalGraphics::Sixel);

  TerminalAnswers vt;  // a VT100's class 1 and attribute 2: no sixel, and 4 only as the class
  vt.Feed("\x1b[?4;2c");
  EXPECT_TRUE(vt.complete());
  EXPECT_FALSE(vt.sixel());
  EXPECT_EQ(ResolveGraphics(TerminalGraphics::Auto, vt), TerminalGraphics::Braille);
  EXPECT_EQ(ResolveGraphics(TerminalGraphics::None, vt), TerminalGraphics::None);
}

TEST(TerminalAnswersTest, KittyCellSizeAndKeysTypedMeanwhileInPiecesAsTheyCome) {
  TerminalAnswers answers;
  // In order: the key 7, the kitty graphics answer, the cell size, the left arrow, F1, the device
  // attributes and the key 8.
  const std::string bytes = "7\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[D\x1bOP\x1b[?62;4c8";
  // Feeding single bytes cuts each sequence at every possible place, so a partial one must be
  // remembered between calls.
  for (char c : bytes) answers.Feed(std::string_view(&c, 1));
  EXPECT_TRUE(answers.kitty());
  EXPECT_TRUE(answers.sixel());
  // Both kinds of graphics are reported here, and Auto prefers kitty to sixel.
  EXPECT_EQ(ResolveGraphics(TerminalGraphics::Auto, answers), TerminalGraphics::Kitty);
  // The size answer gives the height before the width: 6;20;10 is 20 high and 10 wide.
  EXPECT_EQ(answers.cellWidth(), 10);
  EXPECT_EQ(answers.cellHeight(), 20);
  // The keys, the left arrow and F1 among them, are kept in their order for the key decoder.
  EXPECT_EQ(answers.keys(), "7\x1b[D\x1bOP8");

  TerminalAnswers refused;
  // A kitty answer other than OK means no support. It does not complete the answers either, since
  // no device attributes have come.
  refused.Feed("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\");
  EXPECT_FALSE(refused.kitty());
  EXPECT_FALSE(refused.complete());
}

}  // namespace
}  // namespace dsa98
