// Integer and single-precision arithmetic with the runtime's overflow and division rules.
#include "runtime/checked_arith.h"

#include <cmath>
#include <limits>

#include "runtime/program_end.h"

namespace dsa98 {

namespace {

// The exact result, computed in a type twice as wide, as the narrow type: fatal error 6 when it
// does not fit.
template <typename Int, typename Wide>
Int Fit(Wide exact) {
  if (exact < std::numeric_limits<Int>::min() || exact > std::numeric_limits<Int>::max()) FatalError(FatalCode::Overflow);
  return static_cast<Int>(exact);
}

// C++ division already truncates toward zero and gives the remainder the dividend's sign; the
// smallest value divided by -1 is the one quotient that does not fit.
template <typename Int, typename Wide>
Int Quotient(Int a, Int b) {
  if (b == 0) FatalError(FatalCode::DivisionByZero);
  return Fit<Int>(Wide{a} / b);
}

template <typename Int, typename Wide>
Int Remainder(Int a, Int b) {
  if (b == 0) FatalError(FatalCode::DivisionByZero);
  return static_cast<Int>(Wide{a} % b);
}

}  // namespace

int16_t Add16(int16_t a, int16_t b) { return Fit<int16_t>(int32_t{a} + b); }
int16_t Sub16(int16_t a, int16_t b) { return Fit<int16_t>(int32_t{a} - b); }
int16_t Mul16(int16_t a, int16_t b) { return Fit<int16_t>(int32_t{a} * b); }
int16_t Quot16(int16_t a, int16_t b) { return Quotient<int16_t, int32_t>(a, b); }
int16_t Rem16(int16_t a, int16_t b) { return Remainder<int16_t, int32_t>(a, b); }
int16_t Narrow16(int32_t value) { return Fit<int16_t>(value); }

int32_t Add32(int32_t a, int32_t b) { return Fit<int32_t>(int64_t{a} + b); }
int32_t Sub32(int32_t a, int32_t b) { return Fit<int32_t>(int64_t{a} - b); }
int32_t Mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t Quot32(int32_t a, int32_t b) { return Quotient<int32_t, int64_t>(a, b); }
int32_t Rem32(int32_t a, int32_t b) { return Remainder<int32_t, int64_t>(a, b); }

float DivSingle(float a, float b) {
  if (b == 0.0f) FatalError(FatalCode::DivisionByZero);
  return CheckSingle(a / b);
}

float CheckSingle(float value) {
  if (!std::isfinite(value)) FatalError(FatalCode::Overflow);
  return value;
}

}  // namespace dsa98
