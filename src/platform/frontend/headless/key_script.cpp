/*
 * Turns UTF-8 script text into operator inputs, line by line. The KeyScript constructor runs the
 * whole text through TakeLine and ParseLine and drops the results, so that a bad line is reported
 * before the first turn and linesLeft_ is known. NextLine later parses the same bytes again,
 * moving next_ forward. Within a line, LineParser tries a token in braces first and otherwise
 * takes one character as one key.
 */
#include "platform/frontend/headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "runtime/host_error.h"
#include "runtime/input_file.h"
#include "runtime/text.h"

namespace dsa98 {

namespace {

// Parses a single line. `line` only views the script's text, which must outlive the parser.
struct LineParser {
  std::string_view line;
  std::string where;  // "the key script, line 3"
  ScriptLine events;

  [[noreturn]] void Fail(const std::string& what) const {
    throw HostError(HostErrorKind::Input, where + ": " + what);
  }

  // The bytes of the UTF-8 character at `at`.
  std::size_t CharacterLength(std::size_t at) const {
    std::size_t length = Utf8CharacterLength(line, at);
    if (length == 0) Fail("malformed UTF-8");
    return length;
  }

  // The editing key, break or host key named by "{word}" at `at`, with the token's length;
  // nothing when the "{" starts no word in braces.
  std::optional<std::pair<OperatorInput, std::size_t>> Token(std::size_t at) const {
    // For "{bs}" at 0, `close` is 3, the word has 2 bytes and the token 4. Empty braces or a
    // missing "}" leave the "{" an ordinary character.
    std::size_t close = line.find('}', at);
    if (close == std::string_view::npos || close == at + 1) return std::nullopt;
    std::string word;
    for (char c : line.substr(at + 1, close - at - 1)) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Text in braces that has no key's shape is typed as it stands, such as {a b}; a word that has
    // the shape but matches no name below is an error.
    if (!IsWord(word)) return std::nullopt;
    std::size_t length = close - at + 1;
    if (word == "break") return std::pair{OperatorInput::Break(), length};
    if (word == "bs") return std::pair{OperatorInput::Typed(Key::Editing(Key::Kind::Backspace)), length};
    if (word == "del") return std::pair{OperatorInput::Typed(Key::Editing(Key::Kind::Delete)), length};
    if (word == "left") return std::pair{OperatorInput::Typed(Key::Editing(Key::Kind::Left)), length};
    if (word == "right") return std::pair{OperatorInput::Typed(Key::Editing(Key::Kind::Right)), length};
    if (word == "enter") return std::pair{OperatorInput::Typed(Key::Editing(Key::Kind::Enter)), length};
    if (auto command = HostCommandOfScriptName(word)) return std::pair{OperatorInput::Host(*command), length};
    Fail("unknown key {" + word + "} (known: {break} {bs} {del} {left} {right} {enter}, and the host keys {f1}..{f10}"
         " {f12} {alt+1}..{alt+4} {alt+d} {alt+e} {alt+k} {alt+l} {alt+x} {alt+left} {alt+right} {alt+shift+left}"
         " {alt+shift+right})");
  }

  // Letters only (an editing key's name), F and digits (a function key), or "alt+" and more.
  static bool IsWord(const std::string& word) {
    auto letters = [](std::string_view w) {
      return std::all_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    };
    if (letters(word)) return true;
    // A lone "f" has passed as letters already. Any digits will do here, so {f99} counts as a key
    // name and is looked up instead of being typed.
    if (word.size() >= 2 && word[0] == 'f' &&
        std::all_of(word.begin() + 1, word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
      return true;
    // The length test leaves a bare "alt+" as ordinary text.
    return word.size() > 4 && word.starts_with("alt+");
  }

  void Character(std::string_view utf8) {
    unsigned char first = static_cast<unsigned char>(utf8[0]);
    // A tab is refused as well, and reported as 0x09.
    if (first < 0x20 || first == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", first);
      Fail(std::string("control character ") + code + " (use {bs} {del} {left} {right} {break})");
    }
    Text sjis;
    try {
      // The conversion's own exception names no line, so it is replaced by a HostError that does.
      sjis = SjisFromUtf8(utf8);
    } catch (const std::invalid_argument&) {
      Fail("the character \"" + std::string(utf8) + "\" has no Shift-JIS code");
    }
    events.push_back(OperatorInput::Typed(Key::Character(std::move(sjis))));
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
    // `events` is a member, so without the move it would be copied; the parser is spent
    // afterwards.
    return std::move(events);
  }
};

ScriptLine ParseLine(std::string_view line, const std::string& source, int number) {
  LineParser parser{line, source + ", line " + std::to_string(number), {}};
  // Counts bytes, not characters, and without the line end, which TakeLine has cut off.
  if (line.size() > kMaxKeyScriptLineBytes) parser.Fail("longer than " + SizeText(kMaxKeyScriptLineBytes));
  return parser.Parse();
}

}  // namespace

KeyScript::KeyScript(std::string utf8, std::string source) : text_(std::move(utf8)), source_(std::move(source)) {
  if (std::string_view(text_).substr(0, 3) == "\xEF\xBB\xBF") next_ = 3;  // a byte-order mark
  // `at` is a copy, so next_ stays at the first line. A final line end starts no further line:
  // "a\n" counts as one, "a\n\n" as two.
  for (std::size_t at = next_; at < text_.size();) {
    ParseLine(TakeLine(at), source_, static_cast<int>(++linesLeft_));
  }
}

// The line at `at` without its end; `at` moves to the start of the next one.
std::string_view KeyScript::TakeLine(std::size_t& at) const {
  std::string_view rest = std::string_view(text_).substr(at);
  std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  // The last line may lack its line end; npos + 1 would wrap to 0 and `at` would never move.
  at += end == std::string_view::npos ? rest.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

ScriptLine KeyScript::NextLine() {
  // The caller must check AtEnd first: linesLeft_ is unsigned and would wrap below zero.
  std::string_view line = TakeLine(next_);
  --linesLeft_;
  return ParseLine(line, source_, ++lineNumber_);
}

std::vector<ScriptLine> ParseKeyScript(std::string_view utf8, const std::string& source) {
  KeyScript script{std::string(utf8), source};
  std::vector<ScriptLine> lines;
  while (!script.AtEnd()) lines.push_back(script.NextLine());
  return lines;
}

KeyScript LoadKeyScript(const std::string& fileOrDash) {
  if (fileOrDash == "-")
    return KeyScript(ReadInputStream(0, "the key script", kMaxKeyScriptBytes), "the key script on standard input");
  return KeyScript(ReadInputFile(fileOrDash, "the key script", kMaxKeyScriptBytes), fileOrDash);
}

}  // namespace dsa98
