/*
 * Checks the conversions between UTF-8 and Shift-JIS, both the compile-time _sj literal and the
 * run-time functions. The literal tests pin exact bytes, and the round trips then show that text
 * survives both directions. The remaining tests fix what happens to bad input: the strict
 * conversion throws, the lossy one writes "?", and the way back writes U+FFFD.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/text.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {
namespace {

// The reference parameter makes the literal convert implicitly to a Text; the copy in seen
// outlives that temporary.
void TakesText(const Text& text, Text& seen) { seen = text; }

TEST(SjisLiteral, ConvertsAtCompileTimeToShiftJis) {
  EXPECT_EQ("周波数"_sj, "\x8E\xFC\x94\x67\x90\x94");
  EXPECT_EQ("abc"_sj, "abc");
  EXPECT_EQ(""_sj, "");
  EXPECT_EQ("･"_sj, "\xA5");
  EXPECT_EQ("ﾃｽﾄ"_sj, "\xC3\xBD\xC4");
  EXPECT_EQ("0 で"_sj, "0 \x82\xC5");
}

TEST(SjisLiteral, UsableWhereATextIs) {
  Text t = "abc"_sj;
  Text seen;
  TakesText("abc"_sj, seen);
  EXPECT_EQ(seen, t);
  EXPECT_EQ("a"_sj + Text("b"), "ab");
  EXPECT_EQ(Text("b") + "再"_sj, "b\x8D\xC4");
}

struct RoundTripCase {
  const char* name;
  const char* utf8;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// A mistake made alike in both directions would pass here, so exact bytes are pinned by the other
// tests.
TEST_P(RoundTrip, Utf8ToShiftJisAndBack) {
  Text sjis = SjisFromUtf8(GetParam().utf8);
  EXPECT_EQ(Utf8FromSjis(sjis), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTrip,
                         ::testing::Values(RoundTripCase{"KanjiAndKatakana", "周波数特製補正データ"},
                                           RoundTripCase{"KanjiAndHiragana", "再入力してください"},
                                           RoundTripCase{"HalfWidthKatakana", "ﾃｽﾄ"},
                                           RoundTripCase{"HalfWidthMiddleDot", "･"},
                                           RoundTripCase{"Ascii", "Center MHz "},
                                           RoundTripCase{"KanjiHiraganaAndKatakana", "何かキーを押してください"},
                                           RoundTripCase{"FullWidthLatin", "ＡＺａｚ"},
                                           RoundTripCase{"NecSpecialCharacters", "①Ⅰ"},
                                           RoundTripCase{"TildeAndBackslash", "~\\"},
                                           RoundTripCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sjis, WidthsInBytes) {
  // Ten full-width characters of two bytes each; the half-width ones below take one byte each,
  // though three in UTF-8.
  EXPECT_EQ(SjisFromUtf8("周波数特製補正データ").size(), 20u);
  EXPECT_EQ(SjisFromUtf8("ﾃｽﾄ").size(), 3u);
  EXPECT_EQ(SjisFromUtf8("･"), "\xA5");
  EXPECT_EQ(SjisFromUtf8("周波数"), "周波数"_sj);
}

TEST(Sjis, UnencodableOrMalformedThrows) {
  EXPECT_THROW(SjisFromUtf8("\xF0\x9F\x98\x80"), std::invalid_argument);  // an emoji
  EXPECT_THROW(SjisFromUtf8("\xC3"), std::invalid_argument);              // cut short
  EXPECT_THROW(SjisFromUtf8("\xC0\xAF"), std::invalid_argument);          // overlong "/"
  EXPECT_THROW(SjisFromUtf8("\xED\xA0\x80"), std::invalid_argument);      // a surrogate
  EXPECT_THROW(SjisFromUtf8("\x80"), std::invalid_argument);
  // A good prefix does not help: the cut sequence after "a" still throws, and no partial text is
  // returned.
  EXPECT_THROW(SjisFromUtf8("a\xE3\x81"), std::invalid_argument);
}

TEST(Sjis, LossyReplacesWhatCannotBeEncoded) {
  // The emoji's four bytes are one character, so they give one "?" and not four.
  EXPECT_EQ(SjisFromUtf8Lossy("a\xF0\x9F\x98\x80z"), "a?z");
  EXPECT_EQ(SjisFromUtf8Lossy("\xFF\xC3"), "??");
  EXPECT_EQ(SjisFromUtf8Lossy("周"), "周"_sj);
}

TEST(Sjis, BadSequencesBecomeReplacementCharacter) {
  EXPECT_EQ(Utf8FromSjis("\x82"), "\xEF\xBF\xBD");            // a lead byte at the end
  // The literals are split because a hex escape runs on through hex digits: "\x20A" would be read
  // as one escape.
  EXPECT_EQ(Utf8FromSjis("\x82\x20" "A"), "\xEF\xBF\xBD A");  // no trail byte: the blank stays
  EXPECT_EQ(Utf8FromSjis("\xFF" "a"), "\xEF\xBF\xBD" "a");
  // Both bytes of the pair are consumed; the 0x40 does not come back as "@".
  EXPECT_EQ(Utf8FromSjis("\x85\x40"), "\xEF\xBF\xBD");  // an unassigned code
}

TEST(Sjis, LeadBytes) {
  // The counter is an int because an unsigned char could not reach 256 and the loop would not end.
  // The gap from 0xA0 to 0xDF holds the one-byte katakana, such as 0xA5 above.
  for (int b = 0; b < 256; ++b) {
    bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsSjisLeadByte(static_cast<unsigned char>(b)), lead) << b;
  }
}

}  // namespace
}  // namespace dsa98
