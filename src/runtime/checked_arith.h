// The program's integer arithmetic: int16 and int32 with the overflow and division rules of the
// original's runtime (fatal error 6 on overflow, 11 on division by zero, quotients toward zero,
// remainders with the dividend's sign), and the single-precision checks.
#pragma once

#include <cstdint>

namespace dsa98 {

int16_t Add16(int16_t a, int16_t b);
int16_t Sub16(int16_t a, int16_t b);
int16_t Mul16(int16_t a, int16_t b);
int16_t Quot16(int16_t a, int16_t b);
int16_t Rem16(int16_t a, int16_t b);
// An int32 result stored in an int16 variable: fatal error 6 when it does not fit.
int16_t Narrow16(int32_t value);

int32_t Add32(int32_t a, int32_t b);
int32_t Sub32(int32_t a, int32_t b);
// The low 32 bits of the product, unchecked.
int32_t Mul32(int32_t a, int32_t b);
int32_t Quot32(int32_t a, int32_t b);
int32_t Rem32(int32_t a, int32_t b);

// Single-precision quotient: fatal error 11 for a zero divisor, 6 for a result too large.
float DivSingle(float a, float b);
// A single-precision result: fatal error 6 when it is too large for the type (infinite or NaN).
float CheckSingle(float value);

}  // namespace dsa98
