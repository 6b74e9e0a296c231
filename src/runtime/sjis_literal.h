// The `_sj` literal: "周波数"_sj is the Shift-JIS text of the UTF-8 literal, converted at compile
// time from the generated CP932 table. An unencodable character or malformed UTF-8 in a literal
// is a compile error ("SjisLiteralUnencodable" is named in the compiler's message).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/utf8.h"
#include "sjis_table.h"

namespace dsa98 {

namespace sjis_literal {

// The UTF-8 bytes of a literal, as a class-type template argument.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

// Not constexpr: reaching it in a constant evaluation makes the literal ill-formed.
void SjisLiteralUnencodable();

// Shift-JIS is never longer than UTF-8, so N bytes always suffice.
template <std::size_t N>
struct Converted {
  char bytes[N]{};
  std::size_t size = 0;
};

constexpr uint32_t SjisCodeOf(uint32_t scalar) {
  std::size_t low = 0;
  std::size_t high = std::size(sjis_table::kUnicodeToSjis);
  while (low < high) {
    std::size_t mid = low + (high - low) / 2;
    if (sjis_table::kUnicodeToSjis[mid].key < scalar)
      low = mid + 1;
    else
      high = mid;
  }
  if (low == std::size(sjis_table::kUnicodeToSjis) || sjis_table::kUnicodeToSjis[low].key != scalar)
    SjisLiteralUnencodable();
  return sjis_table::kUnicodeToSjis[low].value;
}

template <std::size_t N>
consteval Converted<N> Convert(const char (&utf8)[N]) {
  Converted<N> out;
  // The literal's terminating NUL is not part of the text.
  const std::string_view text(utf8, N - 1);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::optional<uint32_t> scalar = NextUtf8Scalar(text, at);
    if (!scalar) SjisLiteralUnencodable();
    const uint32_t code = SjisCodeOf(*scalar);
    if (code > 0xFF) out.bytes[out.size++] = static_cast<char>(code >> 8);
    out.bytes[out.size++] = static_cast<char>(code & 0xFF);
  }
  return out;
}

template <Utf8Literal L>
inline constexpr Converted<sizeof L.bytes> kConverted = Convert(L.bytes);

}  // namespace sjis_literal

template <sjis_literal::Utf8Literal L>
std::string operator""_sj() {
  const auto& converted = sjis_literal::kConverted<L>;
  return std::string(converted.bytes, converted.size);
}

}  // namespace dsa98
