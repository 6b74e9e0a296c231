// Number texts and the text operations with rules of their own.
#include "runtime/conversions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/program_end.h"

namespace dsa98 {

namespace {

constexpr std::size_t kMaxTextLength = 32767;

// Rounds the digit string to its first `keep` digits, half away from zero: the digits are the
// exact expansion, so the first dropped digit alone decides. Returns true when the carry ran out
// of the front (the kept digits became 1 followed by zeros, one digit longer).
bool RoundDigits(std::string& digits, std::size_t keep) {
  if (digits.size() <= keep) {
    digits.append(keep - digits.size(), '0');
    return false;
  }
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (!up) return false;
  for (std::size_t i = keep; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// A nonzero finite magnitude as its exact significant digits and the decimal exponent of the
// first one: value = 0.d1d2... is not used; value = d1.d2d3... x 10^exponent.
struct Expansion {
  std::string digits;
  int exponent;
};

Expansion ExactExpansion(float magnitude) {
  // Every float's expansion ends within 112 significant digits; glibc prints them exactly.
  char text[200];
  std::snprintf(text, sizeof text, "%.150e", static_cast<double>(magnitude));
  Expansion out;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') out.digits.push_back(*p);
  out.exponent = std::atoi(p + 1);
  return out;
}

Text ExponentForm(const std::string& d, int exponent, char letter) {
  Text out(1, d[0]);
  if (d.size() > 1) out.append(".").append(d, 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%c%02d", letter, exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

// The magnitude with 7 significant digits, without the sign position.
Text SevenDigits(float magnitude) {
  Expansion x = ExactExpansion(magnitude);
  if (RoundDigits(x.digits, 7)) {
    x.digits.pop_back();
    ++x.exponent;
  }
  std::size_t last = x.digits.find_last_not_of('0');
  std::string d = x.digits.substr(0, last + 1);
  int n = static_cast<int>(d.size());
  int e = x.exponent - n + 1;  // value = D x 10^e
  int k = e + n;               // digits before the point
  if (std::abs(e) > 7 || k > 7) return ExponentForm(d, x.exponent, 'E');
  if (k >= n) return d + std::string(k - n, '0');
  Text out;
  if (k > 0) return out.append(d, 0, k).append(".").append(d, k);
  return out.append(".").append(-k, '0').append(d);
}

// The exact fixed-point expansion of the magnitude, rounded to `decimals` decimals half away
// from zero: integer digits (no leading zeros, empty for 0) and exactly `decimals` decimals.
void RoundFixed(float magnitude, int decimals, std::string& integer, std::string& fraction) {
  char text[260];
  std::snprintf(text, sizeof text, "%.160f", static_cast<double>(magnitude));
  std::string all(text);
  std::size_t point = all.find('.');
  std::string digits = all.substr(0, point) + all.substr(point + 1);
  std::size_t integerDigits = point;
  if (RoundDigits(digits, integerDigits + decimals)) ++integerDigits;
  integer = digits.substr(0, integerDigits);
  fraction = digits.substr(integerDigits);
  std::size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? std::string() : integer.substr(first);
}

Text FieldText(float value, int p, int d, bool point) {
  std::string integer;
  std::string fraction;
  RoundFixed(std::fabs(value), d, integer, fraction);
  bool negative = value < 0.0f;
  int needed = static_cast<int>(integer.size()) + (negative ? 1 : 0);
  const char* sign = negative ? "-" : "";
  Text out;
  if (needed <= p) {
    int free = p - needed;
    if (integer.empty() && free > 0)
      out.append(free - 1, ' ').append(sign).append("0");
    else
      out.append(free, ' ').append(sign).append(integer);
  } else if (needed - p <= 4) {
    out.append("%").append(sign).append(integer);
  } else {
    // Far too wide: the exponent form of the number (the program's values never come here).
    return out.append("%").append(sign).append(SevenDigits(std::fabs(value)));
  }
  if (point) out.append(".").append(fraction);
  return out;
}

}  // namespace

Text IntToText(int16_t value) {
  Text out(value < 0 ? "-" : " ");
  return out.append(std::to_string(std::abs(int32_t{value})));
}

// An infinite or NaN single cannot arise in the original, whose arithmetic stops with fatal
// error 6 first; one that slips through ends the same way instead of printing garbage.
namespace {
void RequireFinite(float value) {
  if (!std::isfinite(value)) FatalError(FatalCode::Overflow);
}
}  // namespace

Text SingleToText(float value) {
  RequireFinite(value);
  if (value == 0.0f) return " 0";
  Text out(value < 0.0f ? "-" : " ");
  return out.append(SevenDigits(std::fabs(value)));
}

Text FormatField(const Text& pattern, float value) {
  RequireFinite(value);
  std::size_t start = pattern.find('#');
  if (start == Text::npos) FatalError(FatalCode::BadArgument);
  std::size_t end = pattern.find_first_not_of('#', start);
  if (end == Text::npos) end = pattern.size();
  int p = static_cast<int>(end - start);
  int d = 0;
  bool point = end < pattern.size() && pattern[end] == '.';
  if (point) {
    std::size_t after = pattern.find_first_not_of('#', end + 1);
    if (after == Text::npos) after = pattern.size();
    d = static_cast<int>(after - end - 1);
    end = after;
  }
  Text out = pattern.substr(0, start);
  return out.append(FieldText(value, p, d, point)).append(pattern, end);
}

float FloorOf(float value) { return std::floor(value); }

float PowerOf(float base, float exponent) {
  if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 8.0f) {
    int count = static_cast<int>(std::fabs(exponent));
    float power = 1.0f;
    for (int i = 0; i < count; ++i) power = power * base;
    if (exponent < 0.0f) {
      if (power == 0.0f) FatalError(FatalCode::DivisionByZero);
      power = 1.0f / power;
    }
    if (!std::isfinite(power)) FatalError(FatalCode::Overflow);
    return power;
  }
  if (base < 0.0f && exponent != std::trunc(exponent)) FatalError(FatalCode::BadArgument);
  if (base == 0.0f && exponent < 0.0f) FatalError(FatalCode::DivisionByZero);
  float power = std::pow(base, exponent);
  if (!std::isfinite(power)) FatalError(FatalCode::Overflow);
  return power;
}

int16_t TextLength(const Text& text) { return static_cast<int16_t>(text.size()); }

Text LeftText(const Text& text, int16_t count) {
  if (count < 0) FatalError(FatalCode::BadArgument);
  return text.substr(0, static_cast<std::size_t>(count));
}

Text RightText(const Text& text, int16_t count) {
  if (count < 0) FatalError(FatalCode::BadArgument);
  std::size_t n = static_cast<std::size_t>(count);
  return n >= text.size() ? text : text.substr(text.size() - n);
}

Text MidText(const Text& text, int16_t start, int16_t length) {
  if (start < 1 || length < 0) FatalError(FatalCode::BadArgument);
  std::size_t from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return Text();
  return text.substr(from, static_cast<std::size_t>(length));
}

Text Blanks(int16_t count) {
  if (count < 0) FatalError(FatalCode::BadArgument);
  return Text(static_cast<std::size_t>(count), ' ');
}

// Walks the text character by character so that the second byte of a double-byte character is
// never taken for a letter. Full-width a-z (0x8281..0x829A) become full-width A-Z (0x8260..0x8279).
Text UpperCase(const Text& text) {
  Text out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto byte = static_cast<unsigned char>(out[i]);
    if (IsSjisLeadByte(byte) && i + 1 < out.size()) {
      auto trail = static_cast<unsigned char>(out[i + 1]);
      if (byte == 0x82 && trail >= 0x81 && trail <= 0x9A) out[i + 1] = static_cast<char>(trail - 0x21);
      ++i;
    } else if (byte >= 'a' && byte <= 'z') {
      out[i] = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return out;
}

Text CharText(int16_t code) {
  if (code < 0 || code > 255) FatalError(FatalCode::BadArgument);
  return Text(1, static_cast<char>(code));
}

// A double-byte first character gives lead << 8 | trail, which wraps into the negative int16
// range for every lead byte from 0x80 up (0x8ABD gives -30019).
int16_t FirstCode(const Text& text) {
  if (text.empty()) FatalError(FatalCode::BadArgument);
  auto lead = static_cast<unsigned char>(text[0]);
  if (IsSjisLeadByte(lead) && text.size() > 1)
    return static_cast<int16_t>(static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(text[1])));
  return lead;
}

Text Concat(const Text& first, const Text& second) {
  if (first.size() + second.size() > kMaxTextLength) FatalError(FatalCode::BadArgument);
  return first + second;
}

}  // namespace dsa98
