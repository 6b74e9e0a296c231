// Texts of the program: Shift-JIS byte strings.
//
// Inside the program every text is Shift-JIS: its length counts bytes, and a double-byte character
// takes two text columns. The sources hold their literals as UTF-8; the `_sj` literal converts one
// to Shift-JIS at compile time from the generated CP932 table, so a literal that cannot be encoded
// fails the build. UTF-8 appears again only at the edges (terminal, text dumps, key scripts).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dsa98 {

using Text = std::string;

// Shift-JIS from UTF-8; throws std::invalid_argument for a character CP932 cannot encode or for
// malformed UTF-8.
Text SjisFromUtf8(std::string_view utf8);
// UTF-8 from Shift-JIS; a byte sequence that is no CP932 character becomes U+FFFD.
std::string Utf8FromSjis(std::string_view sjis);
// Shift-JIS from outside input that must never stop the program: every malformed sequence and
// every character CP932 cannot encode becomes the replacement byte.
Text SjisFromUtf8Lossy(std::string_view utf8, char replacement = '?');
// The length of the well-formed UTF-8 character at `at`, or 0 when the bytes there are none
// (a cut sequence, an overlong form, a surrogate, a value beyond U+10FFFF).
std::size_t Utf8CharacterLength(std::string_view utf8, std::size_t at);
// True when the byte starts a double-byte Shift-JIS character.
bool IsSjisLeadByte(unsigned char byte);

}  // namespace dsa98

