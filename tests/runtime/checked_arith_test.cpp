/*
 * Checks the 16-bit, 32-bit and single-precision arithmetic at the edges of the ranges. Results
 * that fit are compared directly, while calls that must fail run inside FatalCodeOf, which gives
 * the error code: 6 for a result out of range, 11 for a zero divisor. Mul32 is the exception, as
 * it wraps instead of failing.
 */
#include "runtime/checked_arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fatal_code.h"

namespace dsa98 {
namespace {

using testing::FatalCodeOf;

constexpr int16_t kMin16 = std::numeric_limits<int16_t>::min();
constexpr int16_t kMax16 = std::numeric_limits<int16_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

TEST(Int16, QuotientTowardZeroRemainderWithDividendSign) {
  EXPECT_EQ(Quot16(7, 2), 3);
  EXPECT_EQ(Quot16(-7, 2), -3);
  EXPECT_EQ(Quot16(7, -2), -3);
  EXPECT_EQ(Quot16(-7, -2), 3);
  EXPECT_EQ(Rem16(7, 2), 1);
  EXPECT_EQ(Rem16(-7, 2), -1);
  EXPECT_EQ(Rem16(7, -2), 1);
  // The remainder is 0 and fits, although the quotient of the same operands, 32768, does not and
  // is fatal below.
  EXPECT_EQ(Rem16(kMin16, -1), 0);
  EXPECT_EQ(Quot16(kMin16, 1), kMin16);
}

TEST(Int16, ResultsMustFit) {
  EXPECT_EQ(Add16(kMax16 - 1, 1), kMax16);
  EXPECT_EQ(Sub16(kMin16 + 1, 1), kMin16);
  EXPECT_EQ(Mul16(-181, 181), -32761);
  // The range is lopsided: -2 * 16384 is -32768 and fits, 2 * 16384 is 32768 and does not.
  EXPECT_EQ(Mul16(-2, 16384), kMin16);
  EXPECT_EQ(FatalCodeOf([] { Add16(kMax16, 1); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Sub16(kMin16, 1); }), 6);
  // 0 - (-32768) is 32768, one above the largest value.
  EXPECT_EQ(FatalCodeOf([] { Sub16(0, kMin16); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Mul16(2, 16384); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Mul16(kMin16, -1); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Quot16(kMin16, -1); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Quot16(1, 0); }), 11);
  EXPECT_EQ(FatalCodeOf([] { Rem16(1, 0); }), 11);
  EXPECT_EQ(FatalCodeOf([] { Quot16(0, 0); }), 11);
}

TEST(Int16, Narrow) {
  EXPECT_EQ(Narrow16(kMax16), kMax16);
  EXPECT_EQ(Narrow16(kMin16), kMin16);
  EXPECT_EQ(FatalCodeOf([] { Narrow16(32768); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Narrow16(-32769); }), 6);
}

TEST(Int32, SumsChecked) {
  EXPECT_EQ(Add32(kMax32 - 1, 1), kMax32);
  EXPECT_EQ(FatalCodeOf([] { Add32(kMax32, 1); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Sub32(kMin32, 1); }), 6);
  EXPECT_EQ(Sub32(-5, 7), -12);
}

TEST(Int32, ProductKeepsTheLow32Bits) {
  EXPECT_EQ(Mul32(65536, 65536), 0);
  EXPECT_EQ(Mul32(kMax32, 2), -2);
  EXPECT_EQ(Mul32(kMin32, -1), kMin32);
  EXPECT_EQ(Mul32(-3, 7), -21);
}

TEST(Int32, QuotientAndRemainder) {
  EXPECT_EQ(Quot32(-7, 2), -3);
  EXPECT_EQ(Rem32(-7, 2), -1);
  EXPECT_EQ(Rem32(7, -2), 1);
  // In C++ the plain % on these operands is undefined, because the quotient overflows, so the
  // function needs a case of its own for it.
  EXPECT_EQ(Rem32(kMin32, -1), 0);
  EXPECT_EQ(FatalCodeOf([] { Quot32(kMin32, -1); }), 6);
  EXPECT_EQ(FatalCodeOf([] { Quot32(5, 0); }), 11);
  EXPECT_EQ(FatalCodeOf([] { Rem32(5, 0); }), 11);
  // The quotient 50000 fits 32 bits; it is the narrowing that fails.
  EXPECT_EQ(FatalCodeOf([] { Narrow16(Quot32(100000, 2)); }), 6);
}

TEST(Single, DivisionAndRange) {
  EXPECT_EQ(DivSingle(1.0f, 4.0f), 0.25f);
  EXPECT_EQ(FatalCodeOf([] { DivSingle(1.0f, 0.0f); }), 11);
  // A zero divisor of either sign gives 11 even where the plain quotient would be NaN, which
  // CheckSingle reports as 6.
  EXPECT_EQ(FatalCodeOf([] { DivSingle(0.0f, -0.0f); }), 11);
  EXPECT_EQ(FatalCodeOf([] { DivSingle(3e38f, 1e-3f); }), 6);
  EXPECT_EQ(CheckSingle(-2.5f), -2.5f);
  EXPECT_EQ(FatalCodeOf([] { CheckSingle(std::numeric_limits<float>::infinity()); }), 6);
  EXPECT_EQ(FatalCodeOf([] { CheckSingle(std::nanf("")); }), 6);
}

}  // namespace
}  // namespace dsa98
