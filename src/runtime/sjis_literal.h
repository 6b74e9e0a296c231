// The `_sj` literal: "周波数"_sj is the Shift-JIS text of the UTF-8 literal, converted at compile
// time from the generated CP932 table. An unencodable character or malformed UTF-8 in a literal
// is a compile error ("SjisLiteralUnencodable" is named in the compiler's message).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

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
  std::size_t i = 0;
  const std::size_t end = N - 1;  // the literal's terminating NUL is not part of the text
  while (i < end) {
    auto byte = [&](std::size_t at) -> uint32_t {
      if (at >= end) SjisLiteralUnencodable();
      return static_cast<unsigned char>(utf8[at]);
    };
    uint32_t b0 = byte(i);
    uint32_t scalar = 0;
    std::size_t length = 1;
    if (b0 < 0x80) {
      scalar = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      scalar = b0 & 0x1F;
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      scalar = b0 & 0x0F;
      length = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      scalar = b0 & 0x07;
      length = 4;
    } else {
      SjisLiteralUnencodable();
    }
    for (std::size_t k = 1; k < length; ++k) {
      uint32_t b = byte(i + k);
      if ((b & 0xC0) != 0x80) SjisLiteralUnencodable();
      scalar = scalar << 6 | (b & 0x3F);
    }
    uint32_t code = SjisCodeOf(scalar);
    if (code > 0xFF) out.bytes[out.size++] = static_cast<char>(code >> 8);
    out.bytes[out.size++] = static_cast<char>(code & 0xFF);
    i += length;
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
