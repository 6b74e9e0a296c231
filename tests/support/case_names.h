// Names of the cases of parameterized tests, for the name generator of INSTANTIATE_TEST_SUITE_P.
// Without one a case is named by the bytes of its parameter, padding and pointers included, which
// change from run to run; these names are readable and the same on every run. A test name may
// hold only letters, digits and "_", so other characters are spelled out.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace dsa98::testing {

// A text as a name: letters and digits as they are, a blank as "_", the signs and control
// characters as words ("Minus", "Point", "Comma", "Cr", "Lf", "Tab", "CtrlA", ...), any other byte
// as "x" and its two hex digits. The empty text is "Empty".
std::string TextName(std::string_view text);

// A phrase as a name: its words, each with a capital first letter, run together; a point between
// two digits is "Point". "2.5 to even" is "2Point5ToEven".
std::string TitleName(std::string_view phrase);

// A number as a name: its shortest decimal text that reads back as the same value, spelled as
// TextName spells it: 12.5f is "12Point5", -2.5 is "Minus2Point5", 1e8f is "1ePlus08".
template <typename Number>
  requires std::is_arithmetic_v<Number>
std::string NumberName(Number value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return TextName(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

}  // namespace dsa98::testing
