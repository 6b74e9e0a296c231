// The memo of number texts gives what the conversions give, whatever it holds already.
#include "runtime/number_text_memo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/conversions.h"
#include "support/fatal_code.h"

namespace dsa98 {
namespace {

using testing::FatalCodeOf;

// Panel values of several sweeps, with neighbours one unit in the last place apart, both zeros and
// more distinct values than the memo holds, twice over so that the second pass meets both kept
// and dropped texts.
std::vector<float> Values() {
  std::vector<float> values = {0.0f, -0.0f, 12.5f, 0.025f, 1475.0f, -20.0f, 1e30f, 3e-39f};
  for (float v : {100.0f, 0.1f, 999.5f}) {
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0f));
    values.push_back(std::nextafter(v, 1e9f));
  }
  for (int i = 1; i <= 40; ++i) values.push_back(static_cast<float>(i) * 12.5f / 3.0f);
  return values;
}

TEST(NumberTextMemo, SingleGivesTheTextOfSingleToText) {
  NumberTextMemo memo;
  for (int pass = 0; pass < 2; ++pass)
    for (float v : Values()) ASSERT_EQ(memo.Single(v), SingleToText(v)) << v << " pass " << pass;
}

TEST(NumberTextMemo, FieldGivesTheTextOfFormatFieldForEachPattern) {
  NumberTextMemo memo;
  for (int pass = 0; pass < 2; ++pass)
    for (float v : Values())
      for (const char* pattern : {"Zstep=####.## ", "Zstep=##.#### "}) {
        ASSERT_EQ(memo.Field(pattern, v), FormatField(pattern, v)) << v << " " << pattern;
        // The same value as a plain number text is a text of its own.
        ASSERT_EQ(memo.Single(v), SingleToText(v)) << v;
      }
}

TEST(NumberTextMemo, ValueThatIsNotFiniteIsFatalEveryTimeAndKeepsNothing) {
  NumberTextMemo memo;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(FatalCodeOf([&] { memo.Single(nan); }), 6);
    EXPECT_EQ(FatalCodeOf([&] { memo.Field("##.##", infinity); }), 6);
  }
  EXPECT_EQ(memo.Single(50.0f), " 50");
  EXPECT_EQ(FatalCodeOf([&] { memo.Field("no field", 1.0f); }), 5);
}

}  // namespace
}  // namespace dsa98
