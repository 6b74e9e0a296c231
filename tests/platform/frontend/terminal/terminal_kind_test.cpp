/*
 * Checks that a terminal's name decides whether it has the alternate screen and colours, and that
 * colour sequences can be cut from output with the rest left intact.
 */
#include "platform/frontend/terminal/terminal_kind.h"

#include <gtest/gtest.h>

namespace dsa98 {
namespace {

TEST(TerminalKind, OnlyADumbTerminalLacksTheAlternateScreenAndColours) {
  EXPECT_FALSE(KindOfTerminal("dumb").alternateScreen);
  EXPECT_FALSE(KindOfTerminal("dumb").colours);
  // "dumber" shows that the whole name must match, not a prefix; an empty name counts as capable.
  for (const char* term : {"xterm-256color", "screen", "linux", "dumber", ""}) {
    EXPECT_TRUE(KindOfTerminal(term).alternateScreen) << term;
    EXPECT_TRUE(KindOfTerminal(term).colours) << term;
  }
  // A null name is accepted too and gets colours.
  EXPECT_TRUE(KindOfTerminal(nullptr).colours);
}

TEST(TerminalKind, WithoutColoursKeepsEverySequenceButTheColours) {
  // Sequences ending in `m` go, even the bare `\x1b[m`; those ending in H, X or G stay.
  EXPECT_EQ(WithoutColours("\x1b[3;1H\x1b[0;40m\x1b[80X\x1b[33mCenter\x1b[0m \x1b[12Gx\x1b[m"),
            "\x1b[3;1H\x1b[80XCenter \x1b[12Gx");
  // The last sequence is cut off before its final byte and passes through unchanged.
  EXPECT_EQ(WithoutColours("\x1b[?2026h\x1b[?25l\x1b["), "\x1b[?2026h\x1b[?25l\x1b[");
}

}  // namespace
}  // namespace dsa98
