// Shift-JIS (CP932) conversions at run time, from the generated code tables.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "runtime/text.h"
#include "runtime/utf8.h"
#include "sjis_table.h"

namespace dsa98 {

namespace {

using sjis_table::Pair;

// Binary search, so the table must be sorted by ascending key. Since lower_bound stops at the
// first key not below the wanted one, equality is checked before the value is used.
template <std::size_t N>
std::optional<uint32_t> Find(const Pair (&table)[N], uint32_t key) {
  const Pair* it = std::lower_bound(std::begin(table), std::end(table), key,
                                    [](const Pair& p, uint32_t k) { return p.key < k; });
  if (it == std::end(table) || it->key != key) return std::nullopt;
  return it->value;
}

// The high byte goes first: 0x82A0 becomes 82 A0, while a code up to 0xFF is a single byte.
void AppendCode(Text& out, uint32_t code) {
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

void AppendUtf8(std::string& out, uint32_t scalar) {
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | scalar >> 6));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else if (scalar < 0x10000) {
    // For example, 0x3042 gives E3 81 82: the top 4 bits, then twice 6 bits.
    out.push_back(static_cast<char>(0xE0 | scalar >> 12));
    out.push_back(static_cast<char>(0x80 | (scalar >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | scalar >> 18));
    out.push_back(static_cast<char>(0x80 | (scalar >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  }
}

// The range takes in ASCII values such as 0x5C, so a byte is known as a trail byte only from the
// lead before it.
bool IsSjisTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

}  // namespace

// Reads on a copy of the position, so the caller's stays put; 0 means no scalar could be read
// there.
std::size_t Utf8CharacterLength(std::string_view utf8, std::size_t at) {
  std::size_t end = at;
  return NextUtf8Scalar(utf8, end) ? end - at : 0;
}

// The gap from 0xA0 to 0xDF holds single bytes, among them the half-width katakana.
bool IsSjisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Strict conversion: the first malformed or unencodable character throws, and the text built so
// far is lost.
Text SjisFromUtf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::optional<uint32_t> scalar = NextUtf8Scalar(utf8, at);
    if (!scalar) throw std::invalid_argument("malformed UTF-8");
    std::optional<uint32_t> code = Find(sjis_table::kUnicodeToSjis, *scalar);
    if (!code) throw std::invalid_argument("character not in Shift-JIS (CP932)");
    AppendCode(out, *code);
  }
  return out;
}

Text SjisFromUtf8Lossy(std::string_view utf8, char replacement) {
  Text out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::optional<uint32_t> scalar = NextUtf8Scalar(utf8, at);
    // Malformed input and a character missing from the table both end as one `replacement`,
    // appended as a raw byte. The loop relies on NextUtf8Scalar moving `at` forward even when it
    // fails.
    std::optional<uint32_t> code = scalar ? Find(sjis_table::kUnicodeToSjis, *scalar) : std::nullopt;
    if (code)
      AppendCode(out, *code);
    else
      out.push_back(replacement);
  }
  return out;
}

std::string Utf8FromSjis(std::string_view sjis) {
  constexpr uint32_t kReplacement = 0xFFFD;
  std::string out;
  // Only a starting size: two bytes often become three, but a half-width katakana grows from one
  // byte to three.
  out.reserve(sjis.size() * 3 / 2);
  std::size_t at = 0;
  while (at < sjis.size()) {
    auto lead = static_cast<unsigned char>(sjis[at]);
    uint32_t code = lead;
    std::size_t length = 1;
    // A lead byte without a valid trail is consumed alone, so in 82 20 the space survives as a
    // character of its own.
    if (IsSjisLeadByte(lead) && at + 1 < sjis.size() && IsSjisTrailByte(static_cast<unsigned char>(sjis[at + 1]))) {
      code = static_cast<uint32_t>(lead) << 8 | static_cast<unsigned char>(sjis[at + 1]);
      length = 2;
    }
    // A lone lead byte is not looked up and becomes U+FFFD; a well-formed pair missing from the
    // table gives one U+FFFD for both bytes.
    std::optional<uint32_t> scalar = IsSjisLeadByte(lead) && length == 1 ? std::nullopt
                                                                         : Find(sjis_table::kSjisToUnicode, code);
    AppendUtf8(out, scalar.value_or(kReplacement));
    at += length;
  }
  return out;
}

}  // namespace dsa98
