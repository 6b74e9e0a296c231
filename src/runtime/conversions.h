// Number and text conversions whose forms the operator sees on the screen and in files.
//
// All are pure functions. A failure ends the program through FatalError with the code named.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/text.h"

namespace dsa98 {

// Sign position (blank or "-") and the digits, no trailing blank: " 0", "-32768".
Text IntToText(int16_t value);
// Sign position and the stored single's exact decimal value rounded to 7 significant digits,
// half away from zero, in fixed or exponent form, no "0" before the point: " .025", " 1E+07".
Text SingleToText(float value);
// The pattern with its numeric field ("####.##", "##.####") replaced by the value; "%" forms when
// the value does not fit.
Text FormatField(const Text& pattern, float value);
// Lenient scan: blanks ignored, sign, digits, point, E/D exponent, "&H"/"&O", stops at ","; never fails.
double TextToNumber(const Text& text);
// The nearest whole number, ties to even: std::nearbyint in the rounding mode the program runs
// in (to nearest), without a call. Adding 2^52 to a smaller magnitude leaves no bit below the
// units, rounded as the addition rounds; taking it away again is exact.
inline double NearestWhole(double value) {
  constexpr double kNoFractionBits = 0x1p52;
  const double magnitude = std::fabs(value);
  if (!(magnitude < kNoFractionBits)) return value;  // whole already, infinite or NaN
  return std::copysign((magnitude + kNoFractionBits) - kNoFractionBits, value);
}

// Nearest integer, ties to even; fatal error 6 outside the target type.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);
// The largest whole number not above the value.
float FloorOf(float value);
// Repeated multiplication for whole exponents up to 8 in magnitude, else exp/log.
float PowerOf(float base, float exponent);

int16_t TextLength(const Text& text);
Text LeftText(const Text& text, int16_t count);
Text RightText(const Text& text, int16_t count);
Text MidText(const Text& text, int16_t start, int16_t length);
Text Blanks(int16_t count);
Text UpperCase(const Text& text);
Text CharText(int16_t code);
int16_t FirstCode(const Text& text);
// Concatenation with the 32767-byte limit (fatal error 5).
Text Concat(const Text& first, const Text& second);

}  // namespace dsa98
