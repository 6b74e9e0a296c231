// libFuzzer target for the key script parser: any bytes either parse into lines of keys that a
// front end can type, or are refused with a message that names the script and a line of it. The
// script kept as its text (what the headless operator plays) gives the same lines, one a turn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/frontend/headless/key_script.h"
#include "runtime/host_error.h"
#include "runtime/text.h"

namespace dsa98::fuzz {
namespace {

const std::string kSource = "the fuzzed script";

// The lines of the script: every LF ends one, a last line without its LF counts too.
std::size_t LineCount(std::string_view script) {
  if (script.substr(0, 3) == "\xEF\xBB\xBF") script.remove_prefix(3);
  std::size_t lines = 0;
  for (char c : script) lines += c == '\n';
  if (!script.empty() && script.back() != '\n') ++lines;
  return lines;
}

// A key the console can take: one byte that is no control code and starts no double-byte
// character, or two bytes that form one.
void CheckKey(const Key& key, std::size_t line) {
  const std::string where = " on line " + std::to_string(line);
  if (key.kind != Key::Kind::Character) {
    Expect(key.bytes.empty(), "an editing key carries bytes" + where);
    return;
  }
  Expect(key.bytes.size() == 1 || key.bytes.size() == 2, "a key of " + std::to_string(key.bytes.size()) + " bytes" + where);
  const auto first = static_cast<unsigned char>(key.bytes[0]);
  Expect(first >= 0x20 && first != 0x7F, "a control code as a key" + where);
  Expect(IsSjisLeadByte(first) == (key.bytes.size() == 2), "a key that is not one Shift-JIS character" + where);
  Expect(Utf8FromSjis(key.bytes).find("\xEF\xBF\xBD") == std::string::npos, "a key that is no CP932 character" + where);
}

// The script written again from its events: characters as UTF-8, the other keys (the host keys
// too) as their tokens.
std::string Written(const std::vector<ScriptLine>& lines) {
  std::string script;
  for (const ScriptLine& line : lines) {
    for (const OperatorInput& input : line) {
      if (input.kind == OperatorInput::Kind::Break) {
        script += "{break}";
        continue;
      }
      if (input.kind == OperatorInput::Kind::Host) {
        script += "{" + std::string(ScriptNameOf(input.command)) + "}";
        continue;
      }
      const Key& key = input.key;
      switch (key.kind) {
        case Key::Kind::Character: script += Utf8FromSjis(key.bytes); break;
        case Key::Kind::Backspace: script += "{bs}"; break;
        case Key::Kind::Delete: script += "{del}"; break;
        case Key::Kind::Left: script += "{left}"; break;
        case Key::Kind::Right: script += "{right}"; break;
        case Key::Kind::Enter: script += "{enter}"; break;  // within a line; its end is no key
      }
    }
    script += "\n";
  }
  return script;
}

// The script played line by line: the lines of the whole parse, counted down and numbered.
void CheckPlayed(std::string_view script, const std::vector<ScriptLine>& lines) {
  KeyScript played{std::string(script), kSource};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Expect(!played.AtEnd() && played.linesLeft() == lines.size() - i, "the played script ran out of lines early");
    Expect(played.NextLine() == lines[i], "line " + std::to_string(i + 1) + " played other keys than it parsed into");
    Expect(played.lineNumber() == static_cast<int>(i + 1), "the played script numbers its lines wrongly");
  }
  Expect(played.AtEnd() && played.linesLeft() == 0, "the played script has lines beyond the parsed ones");
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98;
  using namespace dsa98::fuzz;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptLine> lines;
  try {
    lines = ParseKeyScript(script, kSource);
  } catch (const HostError& error) {
    const std::string message = error.what();
    Expect(error.kind() == HostErrorKind::Input, "a refused script is not an input error: " + message);
    const std::string prefix = kSource + ", line ";
    Expect(message.rfind(prefix, 0) == 0, "the message does not name the script and its line: " + message);
    const std::size_t line = std::stoul(message.substr(prefix.size()));
    Expect(line >= 1 && line <= LineCount(script), "the message names a line the script does not have: " + message);
    try {
      KeyScript played{std::string(script), kSource};
      Finding("a script the parser refuses is played: " + message);
    } catch (const HostError& again) {
      Expect(std::string(again.what()) == message, "the played script is refused otherwise: " + std::string(again.what()));
    }
    return 0;
  }
  Expect(lines.size() == LineCount(script), "the script of " + std::to_string(LineCount(script)) + " lines parsed into " +
                                                std::to_string(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const OperatorInput& input : lines[i]) {
      Expect(input.kind != OperatorInput::Kind::Marker, "a script pointed the mouse on line " + std::to_string(i + 1));
      if (input.kind == OperatorInput::Kind::Key) CheckKey(input.key, i + 1);
    }
  CheckPlayed(script, lines);
  // Written again, the script types the same keys.
  Expect(ParseKeyScript(Written(lines), kSource) == lines, "the script written again types other keys");
  return 0;
}
