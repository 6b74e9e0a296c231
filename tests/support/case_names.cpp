/*
 * Builds test names one character at a time. A text tries each character as a letter or digit,
 * then as a sign that has a word, then as a control code, and last as hex digits; a phrase drops
 * what separates its words, except a point inside a number.
 */
#include "support/case_names.h"

#include <cctype>

namespace dsa98::testing {

namespace {

// Without the cast a byte above 0x7F could reach isalnum as a negative int, which is undefined
// behaviour.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Null tells TextName to go on to the byte's number.
const char* SignName(char c) {
  switch (c) {
    case ' ': return "_";
    case '-': return "Minus";
    case '+': return "Plus";
    case '.': return "Point";
    case ',': return "Comma";
    case '&': return "Amp";
    case '#': return "Hash";
    case '=': return "Eq";
    case '%': return "Percent";
    case '~': return "Tilde";
    case '\\': return "Backslash";
    case '"': return "Quote";
    case '\t': return "Tab";
    case '\r': return "Cr";
    case '\n': return "Lf";
    case '\0': return "Nul";
    default: return nullptr;
  }
}

}  // namespace

std::string TextName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsAlnum(c)) {
      name += c;
    } else if (const char* sign = SignName(c)) {
      name += sign;
    } else if (byte < 0x20) {
      name += "Ctrl";
      name += static_cast<char>('A' + byte - 1);
    } else {
      // 0xE9 gives "xE9": 0xE9 >> 4 is 14, the digit E, and 0xE9 & 15 is 9.
      const char* hex = "0123456789ABCDEF";
      name += 'x';
      name += hex[byte >> 4];
      name += hex[byte & 15];
    }
  }
  return name;
}

std::string TitleName(std::string_view phrase) {
  std::string name;
  bool wordStart = true;
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    const char c = phrase[i];
    // The bounds are tested first, so neither neighbour is read outside the phrase.
    if (c == '.' && i > 0 && i + 1 < phrase.size() && IsDigit(phrase[i - 1]) && IsDigit(phrase[i + 1])) {
      name += "Point";
    } else if (IsAlnum(c)) {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name.empty() ? "Empty" : name;
}

}  // namespace dsa98::testing
