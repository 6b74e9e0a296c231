// The `_sj` literal: "周波数"_sj is the Shift-JIS text of the UTF-8 literal, converted at compile
// time. An unencodable character is a compile error.
#pragma once

#include <string>

namespace dsa98 {
// Placeholder until the compile-time converter lands: converts at run time.
inline std::string operator""_sj(const char* utf8, std::size_t size) {
  return SjisFromUtf8(std::string_view(utf8, size));
}
}  // namespace dsa98
