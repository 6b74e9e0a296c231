/*
 * Parses a whole key script at once into one list of events per line. LoadKeyScript reads the file
 * or standard input and passes the text to ParseKeyScript, which splits it and gives each line a
 * fresh LineParser. At each position the parser tries a token in braces, then falls back to one
 * character converted to Shift-JIS. An error in any line throws, so no partial script is returned.
 */
#include "platform/frontend/key_script.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "runtime/host_error.h"
#include "runtime/text.h"

namespace dsa98 {

namespace {

struct LineParser {
  std::string_view line;
  std::string where;  // "the key script, line 3"
  ScriptLine events;

  [[noreturn]] void Fail(const std::string& what) const {
    throw HostError(HostErrorKind::Input, where + ": " + what);
  }

  // The bytes of the UTF-8 character at `at`.
  std::size_t CharacterLength(std::size_t at) const {
    unsigned char first = static_cast<unsigned char>(line[at]);
    // The first byte tells the length: 0xE3 lies in 0xE0 to 0xEF and means 3 bytes. 0x80 to 0xBF
    // can only continue a character, so they give 0 and are refused.
    std::size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    // The check against the line's size must come first, as it keeps the loop below within the
    // line.
    if (length == 0 || at + length > line.size()) Fail("malformed UTF-8");
    // Continuation bytes have 10 as their top bits: 0x81 & 0xC0 is 0x80 and passes, 0x41 & 0xC0 is
    // 0x40 and fails.
    for (std::size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(line[at + i]) & 0xC0) != 0x80) Fail("malformed UTF-8");
    return length;
  }

  // The editing key or break named by "{word}" at `at`, with the token's length; nothing when
  // the "{" starts no word in braces.
  std::optional<std::pair<ScriptEvent, std::size_t>> Token(std::size_t at) const {
    std::size_t close = line.find('}', at);
    if (close == std::string_view::npos || close == at + 1) return std::nullopt;
    std::string word;
    for (char c : line.substr(at + 1, close - at - 1)) {
      // One byte that is no letter makes the "{" ordinary: {f1} is typed as four characters, while
      // {foo} goes on to the error below.
      if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::size_t length = close - at + 1;
    if (word == "break") return std::pair{ScriptEvent{BreakRequest{}}, length};
    if (word == "bs") return std::pair{ScriptEvent{Key::Editing(Key::Kind::Backspace)}, length};
    if (word == "del") return std::pair{ScriptEvent{Key::Editing(Key::Kind::Delete)}, length};
    if (word == "left") return std::pair{ScriptEvent{Key::Editing(Key::Kind::Left)}, length};
    if (word == "right") return std::pair{ScriptEvent{Key::Editing(Key::Kind::Right)}, length};
    Fail("unknown key {" + word + "} (known: {break} {bs} {del} {left} {right})");
  }

  void Character(std::string_view utf8) {
    unsigned char first = static_cast<unsigned char>(utf8[0]);
    if (first < 0x20 || first == 0x7F) {
      // Room for the four characters of "0x1B" and the terminator.
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", first);
      Fail(std::string("control character ") + code + " (use {bs} {del} {left} {right} {break})");
    }
    Text sjis;
    try {
      sjis = SjisFromUtf8(utf8);
    } catch (const std::invalid_argument&) {
      Fail("the character \"" + std::string(utf8) + "\" has no Shift-JIS code");
    }
    events.push_back(Key::Character(std::move(sjis)));
  }

  ScriptLine Parse() {
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] == '{') {
        if (auto token = Token(at)) {
          events.push_back(token->first);
          at += token->second;
          continue;
        }
      }
      std::size_t length = CharacterLength(at);
      Character(line.substr(at, length));
      at += length;
    }
    // A member is not moved on return by itself; the move saves copying the events.
    return std::move(events);
  }
};

}  // namespace

std::vector<ScriptLine> ParseKeyScript(std::string_view utf8, const std::string& source) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);  // a byte-order mark
  std::vector<ScriptLine> lines;
  for (int number = 1; !utf8.empty(); ++number) {
    std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    // Without a line end all the rest is taken; npos + 1 would wrap to 0 and the loop would never
    // end.
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineParser parser{line, source + ", line " + std::to_string(number), {}};
    lines.push_back(parser.Parse());
  }
  return lines;
}

std::vector<ScriptLine> LoadKeyScript(const std::string& fileOrDash) {
  if (fileOrDash == "-") {
    std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    return ParseKeyScript(text, "the key script on standard input");
  }
  // Opening a folder as a stream can succeed and fail only at the read, so it is turned away
  // first.
  if (std::filesystem::is_directory(fileOrDash))
    throw HostError(HostErrorKind::Input, "cannot read the key script " + fileOrDash + ": it is a folder");
  std::ifstream in(fileOrDash, std::ios::binary);
  if (!in) throw HostError(HostErrorKind::Input, "cannot read the key script " + fileOrDash + ": " + std::strerror(errno));
  std::ostringstream text;
  // An empty file sets failbit on `text` but leaves `in` alone, so it gives an empty script and no
  // error.
  text << in.rdbuf();
  if (in.bad()) throw HostError(HostErrorKind::Input, "cannot read the key script " + fileOrDash);
  return ParseKeyScript(text.str(), fileOrDash);
}

}  // namespace dsa98
