// Blanks are ignored anywhere inside a number, also between the exponent letter and its sign:
// the sign and the digits after such a blank still belong to the exponent.
#include <ostream>

#include "runtime/conversions.h"
#include "runtime/number_scan.h"
#include "console_fixture.h"
#include "support/case_names.h"

namespace dsa98::testing {
namespace {

struct BlankCase {
  const char* text;
  double value;
  friend void PrintTo(const BlankCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class ExponentAfterBlanks : public ::testing::TestWithParam<BlankCase> {};

TEST_P(ExponentAfterBlanks, ValueAndExtentAgree) {
  EXPECT_EQ(TextToNumber(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
  const NumberScan scan = ScanNumber(GetParam().text);
  EXPECT_TRUE(scan.wholeText) << '"' << GetParam().text << '"';
  EXPECT_EQ(scan.value, GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExponentAfterBlanks,
    ::testing::Values(BlankCase{"1E +2", 100}, BlankCase{"1E+ 2", 100}, BlankCase{"1E - 2", 0.01},
                      BlankCase{"41E +8", 4.1e9}, BlankCase{"1e\t -4", 1e-4}, BlankCase{"9  D -6", 9e-6},
                      BlankCase{" 2 . 5 E + 1 ", 25}, BlankCase{"- 1 E\r\n+3", -1000}),
    [](const auto& info) { return TextName(info.param.text); });

class PromptExponent : public ConsoleTest {};

// The prompt takes the whole entry as one number: "1E +2" is 100, not 1.
TEST_F(PromptExponent, ASignAfterABlankStaysInTheExponent) {
  frontEnd.lines.push_back(Typed("1E +2"));
  EXPECT_EQ(console.PromptNumber("Center MHz "), 100.0f);
  EXPECT_EQ(Row(1), "Center MHz ? 1E +2");
  EXPECT_EQ(Cursor(), (std::pair{2, 1}));
}

}  // namespace
}  // namespace dsa98::testing
