// Where a number ends, found with the same rules as TextToNumber uses for its value.
#include "console/entry_scan.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/conversions.h"

namespace dsa98 {

namespace {

constexpr std::size_t kScanLimit = 255;

bool IsInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// Walks the text as TextToNumber does; `end` is just past the last character of the number.
class Extent {
 public:
  explicit Extent(std::string_view text) : text_(text) {}

  std::size_t Find() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) ++at_;
    if (at_ < text_.size() && text_[at_] == '&') return RadixEnd();
    return DecimalEnd();
  }

 private:
  // "&H" hexadecimal, "&O" or a bare "&" octal; the digit that makes it pass 16 bits is the last.
  std::size_t RadixEnd() {
    ++at_;
    int radix = 8;
    if (at_ < text_.size() && (text_[at_] == 'H' || text_[at_] == 'h')) {
      radix = 16;
      ++at_;
    } else if (at_ < text_.size() && (text_[at_] == 'O' || text_[at_] == 'o')) {
      ++at_;
    }
    uint32_t value = 0;
    while (at_ < text_.size()) {
      const int digit = DigitValue(text_[at_]);
      if (digit >= radix) break;
      ++at_;
      value = value * radix + digit;
      if (value > 0xFFFF) break;
    }
    return at_;
  }

  std::size_t DecimalEnd() {
    std::size_t end = at_;
    auto take = [&] {
      ++at_;
      end = at_;
    };
    if (Peek() == '+' || Peek() == '-') take();
    bool anyDigit = false;
    while (IsDigit(Peek())) take(), anyDigit = true;
    if (Peek() == '.') {
      take();
      while (IsDigit(Peek())) take(), anyDigit = true;
    }
    if (!anyDigit || !IsExponentLetter(Peek())) return end;
    const std::size_t letter = at_;
    ++at_;
    const char next = Peek();
    if (next != '+' && next != '-' && !IsDigit(next)) return end;
    end = letter + 1;
    if (next == '+' || next == '-') take();
    while (IsDigit(Peek())) take();
    return end;
  }

  // The next character with the blanks inside a number skipped; '\0' at the end.
  char Peek() {
    while (at_ < text_.size() && IsInnerBlank(text_[at_])) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

NumberScan ScanNumber(const Text& text) {
  std::string_view view(text);
  std::string_view scanned = view.substr(0, std::min(view.size(), kScanLimit));
  scanned = scanned.substr(0, scanned.find(','));
  std::size_t end = Extent(scanned).Find();
  bool whole = true;
  for (std::size_t at = end; at < view.size(); ++at) whole = whole && IsInnerBlank(view[at]);
  return NumberScan{TextToNumber(text), whole};
}

}  // namespace dsa98
