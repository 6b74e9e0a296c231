// Number text to value: the lenient scan, and the rounding of values to integers.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "console/conversions.h"
#include "console/program_end.h"

namespace dsa98 {

namespace {

constexpr std::size_t kScanLimit = 255;

bool IsInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the text while skipping the blanks that may stand anywhere inside a number.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  char Peek() {
    while (at_ < text_.size() && IsInnerBlank(text_[at_])) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  // Steps over the character that Peek shows, blanks before it included.
  void Skip() {
    Peek();
    ++at_;
  }
  // The character after the current one, blanks skipped; the position does not move.
  char PeekSecond() {
    Peek();
    std::size_t saved = at_;
    ++at_;
    char c = Peek();
    at_ = saved;
    return c;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// "&H" hexadecimal or "&O" (or a bare "&") octal integer, as a 16-bit value of the runtime.
double RadixInteger(std::string_view text) {
  int radix = 8;
  std::size_t at = 1;
  if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) {
    radix = 16;
    ++at;
  } else if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) {
    ++at;
  }
  uint32_t value = 0;
  for (; at < text.size(); ++at) {
    char c = text[at];
    int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
    if (digit >= radix) break;
    value = value * radix + digit;
    if (value > 0xFFFF) break;  // the runtime's integers are 16 bits: stop before it grows further
  }
  value &= 0xFFFF;
  return value >= 0x8000 ? static_cast<double>(value) - 65536.0 : static_cast<double>(value);
}

}  // namespace

// The digits, point and exponent are gathered into a clean number text and converted by strtod,
// which rounds correctly, so whole numbers of up to 15 digits come out exact.
double TextToNumber(const Text& text) {
  std::string_view view(text);
  view = view.substr(0, std::min(view.size(), kScanLimit));
  view = view.substr(0, view.find(','));
  std::size_t lead = 0;
  while (lead < view.size() && (view[lead] == ' ' || view[lead] == '\t' || view[lead] == '\n')) ++lead;
  view.remove_prefix(lead);
  if (!view.empty() && view[0] == '&') return RadixInteger(view);

  Scanner scan(view);
  std::string clean;
  if (scan.Peek() == '+' || scan.Peek() == '-') {
    clean.push_back(scan.Peek());
    scan.Skip();
  }
  bool anyDigit = false;
  while (IsDigit(scan.Peek())) {
    clean.push_back(scan.Peek());
    scan.Skip();
    anyDigit = true;
  }
  if (scan.Peek() == '.') {
    clean.push_back('.');
    scan.Skip();
    while (IsDigit(scan.Peek())) {
      clean.push_back(scan.Peek());
      scan.Skip();
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0.0;
  char letter = scan.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    char next = scan.PeekSecond();
    if (next == '+' || next == '-' || IsDigit(next)) {
      scan.Skip();
      std::string exponent;
      if (next == '+' || next == '-') {
        exponent.push_back(next);
        scan.Skip();
      }
      std::string expDigits;
      while (IsDigit(scan.Peek())) {
        // Leading zeros add nothing, and a few digits already pass any double's range.
        if (!(expDigits.empty() && scan.Peek() == '0') && expDigits.size() < 6) expDigits.push_back(scan.Peek());
        scan.Skip();
      }
      clean += "e" + exponent + (expDigits.empty() ? "0" : expDigits);
    }
  }
  return std::strtod(clean.c_str(), nullptr);
}

int16_t RoundToInt16(double value) {
  double rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) FatalError(6);
  return static_cast<int16_t>(rounded);
}

int32_t RoundToInt32(double value) {
  double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) FatalError(6);
  return static_cast<int32_t>(rounded);
}

}  // namespace dsa98
