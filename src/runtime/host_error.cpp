/*
 * Turns messages into printable lines: both reports pass through PrintableText, which walks the
 * text one UTF-8 character at a time and either copies it or has its bytes escaped.
 */
#include "runtime/host_error.h"

#include <cstdio>

#include "runtime/text.h"

namespace dsa98 {

namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (char byte : bytes) {
    char code[8];
    // Without the cast a byte such as 0x85 could be sign-extended and print as FFFFFF85.
    std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(byte));
    out += code;
  }
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto first = static_cast<unsigned char>(text[at]);
    const std::size_t length = Utf8CharacterLength(text, at);
    // U+0080..U+009F: the two bytes C2 80..C2 9F.
    const bool c1 = length == 2 && first == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || first < 0x20 || first == 0x7F || c1) {
      // A malformed byte has length 0 and is taken alone, so the loop still moves on.
      AppendEscaped(out, text.substr(at, length == 0 ? 1 : length));
      at += length == 0 ? 1 : length;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

void ReportHostNote(std::ostream& out, const std::string& message) { out << "dsa98: " << PrintableText(message) << "\n"; }

void ReportHostError(std::ostream& out, const HostError& error) { ReportHostNote(out, error.what()); }

}  // namespace dsa98
