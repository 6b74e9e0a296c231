// Number text to value: the lenient scan (also telling whether the number is all the text holds),
// and the rounding of values to integers.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "runtime/conversions.h"
#include "runtime/number_scan.h"
#include "runtime/program_end.h"

namespace dsa98 {

namespace {

constexpr std::size_t kScanLimit = 255;

bool IsInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the text while skipping the blanks that may stand anywhere inside a number, and keeps
// where the last character taken ends.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  char Peek() {
    while (at_ < text_.size() && IsInnerBlank(text_[at_])) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  // Takes the character that Peek shows, blanks before it included.
  void Take() {
    Peek();
    ++at_;
    end_ = at_;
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
  std::size_t end() const { return end_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

struct Scanned {
  double value;
  std::size_t end;  // just past the number's last character
};

// "&H" hexadecimal or "&O" (or a bare "&") octal integer, as a 16-bit value of the runtime.
Scanned RadixInteger(std::string_view text) {
  int radix = 8;
  std::size_t at = 1;
  if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) {
    radix = 16;
    ++at;
  } else if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) {
    ++at;
  }
  uint32_t value = 0;
  while (at < text.size()) {
    char c = text[at];
    int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
    if (digit >= radix) break;
    ++at;
    value = value * radix + digit;
    if (value > 0xFFFF) break;  // the runtime's integers are 16 bits: stop before it grows further
  }
  value &= 0xFFFF;
  return {value >= 0x8000 ? static_cast<double>(value) - 65536.0 : static_cast<double>(value), at};
}

// The decimal number at the start of the text. The digits, point and exponent are gathered into
// a clean number text and converted by strtod, which rounds correctly, so whole numbers of up to
// 15 digits come out exact.
Scanned DecimalNumber(std::string_view text) {
  Scanner scan(text);
  std::string clean;
  if (scan.Peek() == '+' || scan.Peek() == '-') {
    clean.push_back(scan.Peek());
    scan.Take();
  }
  bool anyDigit = false;
  while (IsDigit(scan.Peek())) {
    clean.push_back(scan.Peek());
    scan.Take();
    anyDigit = true;
  }
  if (scan.Peek() == '.') {
    clean.push_back('.');
    scan.Take();
    while (IsDigit(scan.Peek())) {
      clean.push_back(scan.Peek());
      scan.Take();
      anyDigit = true;
    }
  }
  if (!anyDigit) return {0.0, scan.end()};
  char letter = scan.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    char next = scan.PeekSecond();
    if (next == '+' || next == '-' || IsDigit(next)) {
      scan.Take();
      std::string exponent;
      if (next == '+' || next == '-') {
        exponent.push_back(next);
        scan.Take();
      }
      std::string expDigits;
      while (IsDigit(scan.Peek())) {
        // Leading zeros add nothing, and a few digits already pass any double's range.
        if (!(expDigits.empty() && scan.Peek() == '0') && expDigits.size() < 6) expDigits.push_back(scan.Peek());
        scan.Take();
      }
      clean += "e" + exponent + (expDigits.empty() ? "0" : expDigits);
    }
  }
  return {std::strtod(clean.c_str(), nullptr), scan.end()};
}

}  // namespace

NumberScan ScanNumber(const Text& text) {
  std::string_view view(text);
  std::string_view scanned = view.substr(0, std::min(view.size(), kScanLimit));
  scanned = scanned.substr(0, scanned.find(','));
  std::size_t lead = 0;
  while (lead < scanned.size() && (scanned[lead] == ' ' || scanned[lead] == '\t' || scanned[lead] == '\n')) ++lead;
  scanned.remove_prefix(lead);
  const Scanned number = !scanned.empty() && scanned[0] == '&' ? RadixInteger(scanned) : DecimalNumber(scanned);
  bool whole = true;
  for (std::size_t at = lead + number.end; at < view.size(); ++at) whole = whole && IsInnerBlank(view[at]);
  return NumberScan{number.value, whole};
}

double TextToNumber(const Text& text) { return ScanNumber(text).value; }

int16_t RoundToInt16(double value) {
  double rounded = NearestWhole(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) FatalError(FatalCode::Overflow);
  return static_cast<int16_t>(rounded);
}

int32_t RoundToInt32(double value) {
  double rounded = NearestWhole(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) FatalError(FatalCode::Overflow);
  return static_cast<int32_t>(rounded);
}

}  // namespace dsa98
