// UTF-8, where it meets the program at its edges (terminal, key scripts, text dumps, the literals
// of the sources): the one reading of a sequence, at run time and at compile time alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dsa98 {

// The length of the sequence a byte starts: 1 for ASCII, 2 to 4 for the lead byte of a
// well-formed sequence (C2..DF, E0..EF, F0..F4), 0 for a byte that starts none (a continuation
// byte, C0, C1, F5..FF).
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The scalar of the sequence at `at`, or nullopt for a malformed one (a bad lead or continuation
// byte, a cut sequence, an overlong form, a surrogate, a value above U+10FFFF). `at` moves past
// what was read: past a bad lead byte, up to a bad continuation byte.
constexpr std::optional<uint32_t> NextUtf8Scalar(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at++]);
  const std::size_t length = Utf8SequenceLength(lead);
  if (length == 1) return lead;
  if (length == 0) return std::nullopt;
  constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t scalar = lead & (0x7Fu >> length);  // the lead's own bits: 5, 4 or 3
  for (std::size_t k = 1; k < length; ++k) {
    if (at >= utf8.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(utf8[at]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    scalar = scalar << 6 | (next & 0x3F);
    ++at;
  }
  if (scalar < kSmallest[length] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return std::nullopt;
  return scalar;
}

}  // namespace dsa98
