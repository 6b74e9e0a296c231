// The key script of the headless front end: UTF-8 text, one line per operator turn.
//
// Every character of a line is one key (its Shift-JIS bytes). Tokens in braces name the keys that
// are no characters: {break} (Ctrl+C), {bs}, {del}, {left}, {right}, {enter} (for the readout
// strip's entry at a key poll), and the host keys, which go to the host layer and never to the
// analyzer: {f1}..{f10}, {f12}, {alt+k}, {alt+left}, ... (host_keys.h); case does not matter. A "{" that starts no such word is an ordinary character.
// Lines end in LF or CRLF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "host/host_keys.h"
#include "host/input_router.h"

namespace dsa98 {

// The inputs of one line, in their order.
using ScriptLine = std::vector<OperatorInput>;

// A script holds at most this much, a line at most kMaxKeyScriptLineBytes.
inline constexpr std::size_t kMaxKeyScriptBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxKeyScriptLineBytes = 4096;

// A key script kept as its text: every line is checked when the script is made and parsed again
// when its turn comes, so that a script costs its own size and no more.
class KeyScript {
 public:
  KeyScript() = default;
  // Throws a HostError (Input) naming `source` and the line number for a line longer than
  // kMaxKeyScriptLineBytes, malformed UTF-8, a character that has no Shift-JIS code, a control
  // character or an unknown {token}.
  explicit KeyScript(std::string utf8, std::string source = "the key script");

  bool AtEnd() const { return next_ == text_.size(); }
  // The keys of the next line. Not at the end only.
  ScriptLine NextLine();
  // The number of the line NextLine gave last (1 for the first).
  int lineNumber() const { return lineNumber_; }
  std::size_t linesLeft() const { return linesLeft_; }
  const std::string& source() const { return source_; }

 private:
  std::string_view TakeLine(std::size_t& at) const;
  std::string text_;
  std::string source_;
  std::size_t next_ = 0;
  std::size_t linesLeft_ = 0;
  int lineNumber_ = 0;
};

// Every line of the script, parsed (throws as KeyScript does).
std::vector<ScriptLine> ParseKeyScript(std::string_view utf8, const std::string& source = "the key script");

// Reads the file, or standard input for "-"; at most kMaxKeyScriptBytes. The file must be a
// regular file and is opened without waiting; standard input may be a pipe. Throws a HostError
// (Input) when it cannot be read, and as KeyScript.
KeyScript LoadKeyScript(const std::string& fileOrDash);

}  // namespace dsa98
