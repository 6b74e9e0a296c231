/*
 * Checks DisplayWidth on UTF-8 text, whole and malformed, running one parameterised test for each
 * row of a table.
 */
#include "host/host_help.h"

#include <gtest/gtest.h>

#include <string>

namespace dsa98 {
namespace {

struct WidthCase {
  // Ends the test's name, so it must be unique here and hold only letters, digits or underscores.
  const char* name;
  std::string text;
  int columns;
};

class DisplayWidthOf : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DisplayWidthOf, CountsTheColumnsATerminalGivesTheText) {
  EXPECT_EQ(DisplayWidth(GetParam().text), GetParam().columns);
}

// Stray bytes count one column each, so a, FF, 80, z give 4; the two bytes left of a three-byte
// character give 1 together.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayWidthOf,
    ::testing::Values(WidthCase{"Ascii", "F1 help", 7}, WidthCase{"Latin", "\xC3\xA9t\xC3\xA9", 3},
                      WidthCase{"Kanji", "周波数", 6}, WidthCase{"HalfwidthKatakana", "ﾃｽﾄ", 3},
                      WidthCase{"Punctuation", "\xE2\x80\x93 \xE2\x86\x90", 3},  // en dash, arrow
                      WidthCase{"BeyondTheBasicPlane", "\xF0\x9F\x98\x80", 2},
                      WidthCase{"NoCharacterTakesOneColumnAByte", "a\xFF\x80z", 4},
                      WidthCase{"CutSequence", "\xE5\x91", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dsa98
