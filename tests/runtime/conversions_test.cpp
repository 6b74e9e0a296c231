/*
 * Pins down the number and text conversions, the rounding to whole numbers, powers and the text
 * operations by their exact results. Tables feed one parameterized test each, and two tests over
 * random values take the C library as an independent reference. Calls that must fail run inside
 * FatalCodeOf: 5 stands for a bad argument or a text too long, 6 for a number out of range and 11
 * for zero raised to a negative power. Texts marked _sj are Shift-JIS, so lengths and codes count
 * its bytes.
 */
#include "runtime/conversions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/case_names.h"
#include "support/fatal_code.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {
namespace {

using testing::FatalCodeOf;
using testing::NumberName;
using testing::TextName;

// A number that is not negative gets a blank where the minus sign would stand, so 32767 and -32768
// both take six characters.
TEST(IntToText, SignPositionAndDigits) {
  EXPECT_EQ(IntToText(0), " 0");
  EXPECT_EQ(IntToText(-32768), "-32768");
  EXPECT_EQ(IntToText(32767), " 32767");
  EXPECT_EQ(IntToText(100), " 100");
  EXPECT_EQ(IntToText(-10), "-10");
}

// The value and its expected text. googletest refuses two cases of one suite with the same name,
// and names are made from the value: 9999999.5f is the same float as 10000000.0f, so such a case
// brings its own name.
struct SingleCase {
  float value;
  const char* text;
  const char* name = nullptr;  // the case's name where the value's own is taken
};

class SingleToTextTable : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SingleToTextTable, SevenSignificantDigits) {
  EXPECT_EQ(SingleToText(GetParam().value), GetParam().text) << GetParam().value;
}

// The cases fix where the exponent form begins. A whole part of up to seven digits stays plain
// (9999999), and eight digits do not (1E+07). Below one, a number stays plain while seven decimals
// are enough: .0000123 needs seven, but 0.00001234 needs eight and becomes 1.234E-05. The zero
// before the point is dropped, and negative zero prints as zero.
INSTANTIATE_TEST_SUITE_P(
    Examples, SingleToTextTable,
    ::testing::Values(SingleCase{12.5f, " 12.5"}, SingleCase{0.025f, " .025"}, SingleCase{1600.0f, " 1600"},
                      SingleCase{-2.5f, "-2.5"}, SingleCase{1234567.0f, " 1234567"},
                      // 1234568.5 is a float exactly; the half goes away from zero.
                      SingleCase{1234568.5f, " 1234569"}, SingleCase{12345678.0f, " 1.234568E+07"},
                      SingleCase{10000000.0f, " 1E+07"}, SingleCase{0.0000001f, " .0000001"},
                      SingleCase{0.00000015f, " 1.5E-07"}, SingleCase{2.0f / 3.0f, " .6666667"},
                      SingleCase{1000.025f, " 1000.025"}, SingleCase{1234.5678f, " 1234.568"},
                      SingleCase{0.0f, " 0"}, SingleCase{-0.0f, " 0"}, SingleCase{0.5f, " .5"},
                      SingleCase{-0.025f, "-.025"}, SingleCase{1e-8f, " 1E-08"},
                      SingleCase{9999999.0f, " 9999999"},
                      // 9999999.5 is no float: the literal is 1E+07 itself. (No float carries
                      // through seven nines: below a power of ten the floats lie too far apart.)
                      SingleCase{9999999.5f, " 1E+07", "Literal9999999Point5"}, SingleCase{0.1f, " .1"},
                      SingleCase{-1.0f, "-1"},
                      SingleCase{-12345678.0f, "-1.234568E+07"},
                      SingleCase{std::numeric_limits<float>::max(), " 3.402823E+38"},
                      SingleCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
                      // The product is rounded to the float of 1.5E-07.
                      SingleCase{1e-7f * 1.5f, " 1.5E-07", "ProductOf1eMinus7And1Point5"}, SingleCase{0.00001234f, " 1.234E-05"}, SingleCase{0.0000123f, " .0000123"},
                      SingleCase{0.000001f, " .000001"},
                      SingleCase{100.0f, " 100"}, SingleCase{-85.0f, "-85"}),
    [](const auto& info) { return info.param.name ? info.param.name : NumberName(info.param.value); });

// The stored float's expansion decides: 1.0000006 is stored as 1.00000059604644775390625 and
// 1.0000004 as 1.00000035762786865234375; 8388606.5 is exactly half and goes up, never to even.
TEST(SingleToText, RoundsTheExactExpansionHalfAwayFromZero) {
  EXPECT_EQ(SingleToText(1.0000006f), " 1.000001");
  EXPECT_EQ(SingleToText(1.0000004f), " 1");
  EXPECT_EQ(SingleToText(-4.0000010f), "-4.000001");
  // Half to even would give 8388608 here as well; only the next two lines tell the two rules
  // apart.
  EXPECT_EQ(SingleToText(8388607.5f), " 8388608");
  EXPECT_EQ(SingleToText(8388606.5f), " 8388607");
  EXPECT_EQ(SingleToText(-8388606.5f), "-8388607");
}

// Infinity and NaN have no text: both conversions end with the fatal code, and neither returns a
// word such as "inf".
TEST(SingleToText, NonFiniteIsFatal6) {
  EXPECT_EQ(FatalCodeOf([] { SingleToText(std::numeric_limits<float>::infinity()); }), 6);
  EXPECT_EQ(FatalCodeOf([] { SingleToText(-std::numeric_limits<float>::infinity()); }), 6);
  EXPECT_EQ(FatalCodeOf([] { SingleToText(std::nanf("")); }), 6);
  EXPECT_EQ(FatalCodeOf([] { FormatField("##.##", std::nanf("")); }), 6);
}

// True when the exact expansion of the float ends with a 5 right after its first `digits`
// significant digits: the one case where half away from zero and printf's half to even differ.
bool IsTie(float value, int digits) {
  // A float's exact decimal expansion has at most 112 significant digits, so 150 decimals show all
  // of it. With the first digit, the point, a four-character exponent and the end mark that is 157
  // characters, within the buffer.
  char text[200];
  std::snprintf(text, sizeof text, "%.150e", static_cast<double>(std::fabs(value)));
  std::string mantissa(text, std::strchr(text, 'e'));
  mantissa.erase(1, 1);  // the point after the first digit
  // With the point gone, index `digits` is the first digit that rounding drops. 1234568.5 gives
  // 12345685000..., where index 7 is the 5 and only zeros follow: a tie.
  return mantissa.at(digits) == '5' && mantissa.find_first_not_of('0', digits + 1) == std::string::npos;
}

// Across the whole float range the text names the same 7-digit decimal as the C library's own
// correctly rounded conversion, ties apart.
TEST(SingleToText, AgreesWithCorrectlyRoundedPrintfOutsideTies) {
  // The seed is fixed and the standard prescribes this generator's numbers, so each run tests the
  // same floats.
  std::mt19937 random(98);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns, not random values, spread the floats evenly over all exponents,
    // denormals included.
    uint32_t bits = static_cast<uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0.0f || IsTie(value, 7)) continue;
    char expected[40];
    // One digit before the point and six after it are the seven significant digits of
    // SingleToText.
    std::snprintf(expected, sizeof expected, "%.6e", static_cast<double>(value));
    Text text = SingleToText(value);
    // The notations differ (" .5" against "5.000000e-01"), so both texts are read back and
    // compared as numbers. strtod skips the leading blank and accepts a missing zero.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(expected, nullptr)) << text << " " << expected;
    ++compared;
  }
  // Patterns with the highest exponent, about one in 256, are infinities or NaN and are skipped
  // along with zeros and ties. The bound makes sure that the skipping stays rare.
  EXPECT_GT(compared, 19000);
}

struct FieldCase {
  const char* pattern;
  float value;
  const char* text;
};

// "Zstep=####.## " is "Field4x2": the digits of the field before and after its point.
std::string FieldName(const std::string& pattern) {
  // In "Zstep=####.## " hash is 6, point is 10 and end, the first character after the field, is
  // 13: 10 - 6 = 4 and 13 - 10 - 1 = 2. The pattern must have a character after the field, or end
  // would be npos.
  const std::size_t hash = pattern.find('#'), point = pattern.find('.', hash);
  const std::size_t end = pattern.find_first_not_of('#', point + 1);
  return "Field" + std::to_string(point - hash) + "x" + std::to_string(end - point - 1);
}

class FormatFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FormatFieldTable, ReplacesTheNumericField) {
  EXPECT_EQ(FormatField(GetParam().pattern, GetParam().value), GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatFieldTable,
    ::testing::Values(FieldCase{"Zstep=####.## ", 12.5f, "Zstep=  12.50 "},
                      FieldCase{"Zstep=####.## ", 9999.99f, "Zstep=9999.99 "},
                      FieldCase{"Zstep=####.## ", 12345.6f, "Zstep=%12345.60 "},
                      FieldCase{"Zstep=####.## ", 9999.996f, "Zstep=%10000.00 "},
                      FieldCase{"Zstep=####.## ", 0.0f, "Zstep=   0.00 "},
                      FieldCase{"Zstep=####.## ", 0.004f, "Zstep=   0.00 "},
                      // 0.005 and 0.00005 are stored just below the half.
                      FieldCase{"Zstep=####.## ", 0.005f, "Zstep=   0.00 "},
                      FieldCase{"Zstep=####.## ", 0.375f, "Zstep=   0.38 "},
                      FieldCase{"Zstep=####.## ", -12.5f, "Zstep= -12.50 "},
                      FieldCase{"Zstep=####.## ", -999.5f, "Zstep=-999.50 "},
                      FieldCase{"Zstep=####.## ", -1000.0f, "Zstep=%-1000.00 "},
                      FieldCase{"Zstep=####.## ", 12345678.0f, "Zstep=%12345678.00 "},
                      FieldCase{"Zstep=####.## ", -1234567.0f, "Zstep=%-1234567.00 "},
                      FieldCase{"Zstep=##.#### ", 0.05f, "Zstep= 0.0500 "},
                      FieldCase{"Zstep=##.#### ", 0.025f, "Zstep= 0.0250 "},
                      FieldCase{"Zstep=##.#### ", 10.0f, "Zstep=10.0000 "},
                      FieldCase{"Zstep=##.#### ", 0.00004f, "Zstep= 0.0000 "},
                      FieldCase{"Zstep=##.#### ", 0.00005f, "Zstep= 0.0000 "},
                      FieldCase{"Zstep=##.#### ", 0.00015f, "Zstep= 0.0002 "},
                      FieldCase{"Zstep=##.#### ", -0.5f, "Zstep=-0.5000 "},
                      FieldCase{"Zstep=##.#### ", 99.99996f, "Zstep=%100.0000 "}),
    [](const auto& info) { return FieldName(info.param.pattern) + "_" + NumberName(info.param.value); });

// Half away from zero on the stored value: 1.005 is stored below the half (1.00499999523...).
TEST(FormatField, RoundsTheStoredValue) {
  EXPECT_EQ(FormatField("####.##", 1.005f), "   1.00");
  EXPECT_EQ(FormatField("####.##", 1.125f), "   1.13");  // exactly half: away from zero
  EXPECT_EQ(FormatField("####.##", -1.125f), "  -1.13");
}

// These numbers lose the field's decimals: after the percent sign comes the shortest form, as
// SingleToText writes it but without the leading blank. 123456 therefore shows no exponent, and
// 1E+20 does.
TEST(FormatField, FarTooWideUsesTheExponentForm) {
  EXPECT_EQ(FormatField("#.# ", 123456.0f), "%123456 ");
  EXPECT_EQ(FormatField("#.#", 1e20f), "%1E+20");
}

// A text and the number expected from it, compared exactly as a double.
struct ScanCase {
  const char* text;
  double value;
};

class TextToNumberTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TextToNumberTable, LenientScan) {
  EXPECT_EQ(TextToNumber(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Blanks, tabs and line ends are skipped wherever they stand, so "1 2" is 12. The scan stops at
// the first character that cannot continue the number and keeps what it has: "1.2.3" is 1.2 and
// "1E+" is 1. D works like E as the exponent letter, and only one sign is taken. Hexadecimal
// values are 16-bit and signed, which makes &HFFFF -1.
INSTANTIATE_TEST_SUITE_P(
    Examples, TextToNumberTable,
    ::testing::Values(ScanCase{"  12", 12}, ScanCase{" -3", -3}, ScanCase{"1 2", 12}, ScanCase{"12AB", 12},
                      ScanCase{"", 0}, ScanCase{"ABC", 0}, ScanCase{"1,5", 1}, ScanCase{"1E", 1},
                      ScanCase{"1E3", 1000}, ScanCase{".5", 0.5}, ScanCase{"+7", 7}, ScanCase{"1e3", 1000},
                      ScanCase{"1D3", 1000}, ScanCase{"1d-2", 0.01}, ScanCase{"2.5E+2", 250},
                      ScanCase{"1EX", 1}, ScanCase{"1E+", 1}, ScanCase{"1E 3", 1000},
                      ScanCase{"\t\n 4", 4}, ScanCase{" 1 2 . 5 ", 12.5}, ScanCase{"1\r\n2", 12},
                      ScanCase{"- 5", -5}, ScanCase{"1.2.3", 1.2}, ScanCase{"-", 0}, ScanCase{".", 0},
                      ScanCase{"+-1", 0}, ScanCase{"5-3", 5}, ScanCase{"-.025", -0.025},
                      ScanCase{"123456789012345", 123456789012345.0},
                      ScanCase{"-999999999999999", -999999999999999.0}, ScanCase{"1E-400", 0},
                      ScanCase{"&H10", 16}, ScanCase{"&h1f", 31}, ScanCase{"&O17", 15}, ScanCase{"&HFFFF", -1}),
    [](const auto& info) { return TextName(info.param.text); });

TEST(TextToNumber, OnlyTheFirst255BytesCount) {
  std::string text(254, ' ');
  // The 7 is byte 255 and still counts. With one more blank, in the next line, it is byte 256 and
  // is cut off, leaving only blanks, which read as 0.
  EXPECT_EQ(TextToNumber(text + "7"), 7);
  EXPECT_EQ(TextToNumber(text + " 7"), 0);
  // If the 9 were read as well, the number would be about ten times as large.
  EXPECT_EQ(TextToNumber(std::string(255, '1') + "9"), std::strtod(std::string(255, '1').c_str(), nullptr));
}

// The exponents do not fit 32 bits. They must not wrap to a small number but still give infinity
// or zero.
TEST(TextToNumber, HugeExponentIsInfinite) {
  EXPECT_TRUE(std::isinf(TextToNumber("1E99999999999")));
  EXPECT_EQ(TextToNumber("1E-99999999999"), 0.0);
}

// The expected value is an int32_t because both RoundToInt16 and RoundToInt32 are held to it.
struct RoundCase {
  double value;
  int32_t rounded;
};

class RoundToInt16Table : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToInt16Table, NearestTiesToEven) {
  EXPECT_EQ(RoundToInt16(GetParam().value), GetParam().rounded) << GetParam().value;
  EXPECT_EQ(RoundToInt32(GetParam().value), GetParam().rounded) << GetParam().value;
}

// The range is judged after rounding: 32767.4 and -32768.5 lie outside int16_t but round to its
// edges, the second as a tie to the even -32768.
INSTANTIATE_TEST_SUITE_P(Examples, RoundToInt16Table,
                         ::testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2},
                                           RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.4999, 2},
                                           RoundCase{32767.4, 32767}, RoundCase{-32768.5, -32768},
                                           RoundCase{-0.5, 0}, RoundCase{2.7, 3}, RoundCase{-2.7, -3},
                                           RoundCase{32766.5, 32766}),
                         [](const auto& info) { return NumberName(info.param.value); });

// NearestWhole stands for std::nearbyint: the same double, sign of zero included, at the edges of
// the trick (halves, the last double below a half, 2^52 and beyond, infinities, NaN) and over
// doubles of every magnitude.
TEST(NearestWhole, IsNearbyintBitForBit) {
  // 0.49999999999999994 is the last double below a half; adding 0.5 and cutting off the fraction
  // would wrongly give 1. 4503599627370496 is 2^52, and from there on doubles have no fraction, so
  // the value must come back unchanged.
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                4503599627370495.5, 4503599627370496.0, 4503599627370497.0, 9007199254740993.0,
                                -4503599627370495.5, 1e300, -1e300, 5e-324, -5e-324,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  std::mt19937_64 random(12345);
  for (int n = 0; n < 200000; ++n) {
    // The exponents run from -10 to 59, so the magnitudes range from far below a half to beyond
    // 2^52.
    const double magnitude = std::ldexp(std::generate_canonical<double, 64>(random), static_cast<int>(random() % 70) - 10);
    values.push_back(n % 2 ? magnitude : -magnitude);
    // Rounding the double and halving it gives a multiple of a half, many of them ties: 3.3
    // becomes 6.6, 7 and then 3.5. Random values alone would almost never hit one.
    values.push_back(std::nearbyint(magnitude * 2) / 2);  // the halves
  }
  for (double value : values) {
    const double expected = std::nearbyint(value);
    // The bits are compared because == takes 0.0 and -0.0 as equal, and -0.5 must give -0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(NearestWhole(value)), std::bit_cast<uint64_t>(expected)) << value;
  }
  // Checked apart from the list, since two NaNs need not have the same bits.
  EXPECT_TRUE(std::isnan(NearestWhole(std::nan(""))));
}

TEST(RoundToInt, OutOfRangeIsFatal6) {
  // 32767.5 is a tie that goes to the even 32768, just out of range, and -32768.6 rounds to
  // -32769. NaN has to be caught too, as no plain range comparison with it is true.
  for (double value : {32767.5, 32768.0, -32768.6, -32769.0, 1e300, std::nan(""),
                       std::numeric_limits<double>::infinity()})
    EXPECT_EQ(FatalCodeOf([&] { RoundToInt16(value); }), 6) << value;
  for (double value : {2147483647.5, -2147483648.6, 4e9, std::nan("")})
    EXPECT_EQ(FatalCodeOf([&] { RoundToInt32(value); }), 6) << value;
  EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInt32(-2147483648.5), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundToInt32(65536.0f), 65536);
}

TEST(FloorOf, LargestWholeNumberNotAbove) {
  // Down, not toward zero: cutting off the fraction would give -2.
  EXPECT_EQ(FloorOf(-2.5f), -3.0f);
  EXPECT_EQ(FloorOf(2.7f), 2.0f);
  EXPECT_EQ(FloorOf(-3.0f), -3.0f);
  EXPECT_EQ(FloorOf(0.0f), 0.0f);
}

TEST(PowerOf, WholeExponentsByMultiplication) {
  EXPECT_EQ(PowerOf(10.0f, 4.0f), 10000.0f);
  EXPECT_EQ(PowerOf(2.0f, 8.0f), 256.0f);
  EXPECT_EQ(PowerOf(-2.0f, 3.0f), -8.0f);
  // A negative exponent is one division by the finished product. Multiplying 0.1f by itself would
  // round differently.
  EXPECT_EQ(PowerOf(10.0f, -2.0f), 1.0f / (10.0f * 10.0f));
  EXPECT_EQ(PowerOf(5.0f, 0.0f), 1.0f);
  EXPECT_EQ(PowerOf(0.0f, 0.0f), 1.0f);
  // In single precision, in order: 1.1f*1.1f*1.1f, each product rounded.
  float expected = 1.1f;
  // Each step is stored as a float, so it rounds there. A power computed in one go rounds once and
  // can differ in the last bit.
  expected = expected * 1.1f;
  expected = expected * 1.1f;
  EXPECT_EQ(PowerOf(1.1f, 3.0f), expected);
}

TEST(PowerOf, OtherExponentsRoundToTheExactIntegers) {
  // Rounding to an integer accepts a power that is off in its last bits, which the exact
  // comparisons above do not.
  EXPECT_EQ(RoundToInt16(PowerOf(2.0f, 9.0f)), 512);
  EXPECT_EQ(RoundToInt32(PowerOf(2.0f, 16.0f)), 65536);
  EXPECT_NEAR(PowerOf(4.0f, 0.5f), 2.0f, 1e-6f);
}

TEST(PowerOf, Failures) {
  EXPECT_EQ(FatalCodeOf([] { PowerOf(-2.0f, 0.5f); }), 5);
  // A negative base with a fractional exponent has no real result. With a whole exponent it is
  // allowed, as the last line shows for 9.
  EXPECT_EQ(FatalCodeOf([] { PowerOf(0.0f, -1.0f); }), 11);
  // A zero base with a negative exponent counts as division by zero, whether the exponent is whole
  // or not.
  EXPECT_EQ(FatalCodeOf([] { PowerOf(0.0f, -1.5f); }), 11);
  EXPECT_EQ(FatalCodeOf([] { PowerOf(1e30f, 8.0f); }), 6);
  EXPECT_EQ(FatalCodeOf([] { PowerOf(10.0f, 40.0f); }), 6);
  EXPECT_EQ(PowerOf(-2.0f, 9.0f), -512.0f);
}

TEST(TextOps, LeftRightMidBlanks) {
  const Text ten = "0123456789";
  EXPECT_EQ(LeftText(ten, 3), "012");
  EXPECT_EQ(LeftText(ten, 0), "");
  // A count beyond the text is no error; the whole text comes back.
  EXPECT_EQ(LeftText(ten, 20), ten);
  EXPECT_EQ(RightText(ten, 3), "789");
  EXPECT_EQ(RightText(ten, 0), "");
  EXPECT_EQ(RightText("123", 5), "123");
  // The way to right-align a number: blanks in front, then the last four characters. In the next
  // line five digits lose their first one, so a number too wide is cut without any sign of it.
  EXPECT_EQ(RightText(Concat(Blanks(4), " 12"), 4), "  12");
  EXPECT_EQ(RightText(Concat(Blanks(4), " 12345"), 4), "2345");
  // Positions count from 1, so 11 is just past the end and gives an empty text, while 10 is the
  // last character.
  EXPECT_EQ(MidText(ten, 11, 1), "");
  EXPECT_EQ(MidText(ten, 10, 5), "9");
  EXPECT_EQ(MidText(ten, 1, 0), "");
  EXPECT_EQ(MidText(ten, 3, 2), "23");
  // Start and count add up to 65534, more than int16_t holds, so the end must not be worked out in
  // that type.
  EXPECT_EQ(MidText(ten, 32767, 32767), "");
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(3), "   ");
  // Three double-byte characters: the length counts bytes, not characters.
  EXPECT_EQ(TextLength("周波数"_sj), 6);
  EXPECT_EQ(TextLength(""), 0);
}

// Only counts below zero and a start below 1 are errors; values past the end are cut to the text,
// as the test above shows. CharText takes a single byte, so 256 is the first code too large.
TEST(TextOps, ArgumentsOutOfRangeAreFatal5) {
  EXPECT_EQ(FatalCodeOf([] { LeftText("abc", -1); }), 5);
  EXPECT_EQ(FatalCodeOf([] { RightText("abc", -1); }), 5);
  EXPECT_EQ(FatalCodeOf([] { MidText("abc", 0, 1); }), 5);
  EXPECT_EQ(FatalCodeOf([] { MidText("abc", 1, -1); }), 5);
  EXPECT_EQ(FatalCodeOf([] { Blanks(-1); }), 5);
  EXPECT_EQ(FatalCodeOf([] { FirstCode(""); }), 5);
  EXPECT_EQ(FatalCodeOf([] { CharText(256); }), 5);
  EXPECT_EQ(FatalCodeOf([] { CharText(-1); }), 5);
}

TEST(TextOps, UpperCase) {
  EXPECT_EQ(UpperCase("p"), "P");
  EXPECT_EQ(UpperCase("?"), "?");
  // The backquote (0x60) and the brace (0x7B) are the neighbours of a to z and must stay.
  EXPECT_EQ(UpperCase("az AZ 09{`"), "AZ AZ 09{`");
  // Full-width letters are raised as well, which takes knowing where each double-byte character
  // begins.
  EXPECT_EQ(UpperCase("ａｚ"_sj), "ＡＺ"_sj);
  EXPECT_EQ(UpperCase("ＡＢ"_sj), "ＡＢ"_sj);
  // Second bytes that look like a-z (0x61..0x7A) stay: "ヂ" is 0x83 0x61, "表" is 0x95 0x5C.
  EXPECT_EQ(UpperCase("ヂa表"_sj), "ヂA表"_sj);
  // Half-width katakana are single bytes; the byte after one is a character of its own.
  EXPECT_EQ(UpperCase("ｱa"_sj), "ｱA"_sj);
  // A lead byte at the very end stays as it is.
  EXPECT_EQ(UpperCase("a\x82"), "A\x82");
}

// Codes run from 0 to 255, so the byte 0xFF must give 255 and not -1, as a signed char would. A
// double-byte code above 0x7FFF turns negative in int16_t: 0x8EFC is 36604, less 65536 gives
// -28932.
TEST(TextOps, CharAndFirstCode) {
  EXPECT_EQ(CharText(13), "\r");
  // Built with a length, because the literal "\0" would compare as an empty text.
  EXPECT_EQ(CharText(0), std::string(1, '\0'));
  EXPECT_EQ(FirstCode("A"), 65);
  EXPECT_EQ(FirstCode("\xFF"), 255);
  EXPECT_EQ(FirstCode("ｱ"_sj), 0xB1);
  // A double-byte first character gives lead << 8 | trail, wrapped into int16.
  EXPECT_EQ(FirstCode("周"_sj), static_cast<int16_t>(0x8EFC));
}

TEST(TextOps, ConcatLimit) {
  Text half(16383, 'a');
  // 16383 + 16384 = 32767 bytes is the longest text allowed; one byte more, in the next line, is
  // fatal.
  EXPECT_EQ(Concat(half, Text(16384, 'b')).size(), 32767u);
  EXPECT_EQ(FatalCodeOf([&] { Concat(half, Text(16385, 'b')); }), 5);
  EXPECT_EQ(Concat("ab", "cd"), "abcd");
}

}  // namespace
}  // namespace dsa98
