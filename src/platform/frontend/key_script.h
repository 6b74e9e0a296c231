// The key script of the headless front end: UTF-8 text, one line per operator turn.
//
// Every character of a line is one key (its Shift-JIS bytes). Tokens in braces name the keys that
// are no characters: {break} (Ctrl+C), {bs}, {del}, {left}, {right}; case does not matter. A "{"
// that starts no such word is an ordinary character. Lines end in LF or CRLF.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/keyboard.h"

namespace dsa98 {

// Ctrl+C: not a key in the buffer but the break request.
struct BreakRequest {
  friend bool operator==(const BreakRequest&, const BreakRequest&) = default;
};

using ScriptEvent = std::variant<Key, BreakRequest>;
using ScriptLine = std::vector<ScriptEvent>;

// Throws a HostError (Input) naming `source` and the line number for malformed UTF-8, a
// character that has no Shift-JIS code, a control character or an unknown {token}.
std::vector<ScriptLine> ParseKeyScript(std::string_view utf8, const std::string& source = "the key script");

// Reads and parses the file, or standard input for "-". Throws a HostError (Input) when the file
// cannot be read, and as ParseKeyScript.
std::vector<ScriptLine> LoadKeyScript(const std::string& fileOrDash);

}  // namespace dsa98
