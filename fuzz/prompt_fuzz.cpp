// libFuzzer target for the number prompt: the input is typed as the keys of one entry (a
// Shift-JIS lead byte and its next byte make one key; the control codes act as the editing keys
// they stand for: 08 backspace, 7F delete, 1D left, 1C right, 0D Enter), then Enter. An entry the
// prompt turns away is followed by a second entry, "7". The prompt is asked once as the centre is
// (any number) and once as the span is (no negative number).
//
// What the prompt decides is checked against the rules of a number entry, for the entries whose
// line is plain to see (no editing keys, at most 255 bytes): a line of blanks is 0; a number
// with blanks anywhere inside is its value; a comma, a letter that is no exponent letter or a
// byte beyond ASCII turns the entry away; a value beyond the single range turns it away after
// the overflow message. Without editing keys the operator is told of a cut entry exactly when
// the keys hold more than 255 bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"
#include "runtime/fatal_code.h"
#include "runtime/program_end.h"
#include "runtime/sjis_literal.h"

namespace dsa98::fuzz {
namespace {

constexpr std::size_t kLongestEntry = 255;
constexpr float kSecondEntry = 7.0f;

bool NotNegative(float value) { return !(value < 0.0f); }

bool EditingKey(const Key& key) {
  const auto first = static_cast<unsigned char>(key.bytes[0]);
  return key.bytes.size() == 1 && (first == 0x08 || first == 0x0D || first == 0x1C || first == 0x1D || first == 0x7F);
}

// The bytes of the keys that are no control codes, when no editing key is among them.
std::optional<std::string> TypedBytes(const std::vector<Key>& keys) {
  std::string line;
  for (const Key& key : keys) {
    if (EditingKey(key)) return std::nullopt;
    if (static_cast<unsigned char>(key.bytes[0]) >= 0x20) line += key.bytes;
  }
  return line;
}

// The line the entry holds when no editing key is typed and all the keys fit.
std::optional<std::string> PlainLine(const std::vector<Key>& keys) {
  std::optional<std::string> line = TypedBytes(keys);
  if (line && line->size() > kLongestEntry) return std::nullopt;
  return line;
}

// [+-] digits [. digits] [E|D [+-] digits], with at least one digit before the exponent.
bool PlainNumber(const std::string& s) {
  std::size_t i = 0, mantissa = 0;
  auto digits = [&] {
    std::size_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++n;
    return n;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  mantissa += digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

struct Expected {
  bool accepted;
  float value = 0;          // when accepted
  bool overflow = false;    // turned away after the overflow message
};

// What the rules say of a plain line, or nothing where they leave it open.
std::optional<Expected> Rule(const std::string& line, bool (*acceptable)(float)) {
  std::string compact;
  for (char c : line)
    if (c != ' ') compact.push_back(c);
  if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return Expected{false};
  if (line.find(',') != std::string::npos) return Expected{false};
  if (compact.empty()) return Expected{true, 0.0f};
  if (compact[0] != '&' && std::any_of(compact.begin(), compact.end(), [](char c) {
        return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && std::string("EeDd").find(c) == std::string::npos;
      }))
    return Expected{false};
  if (!PlainNumber(compact)) return std::nullopt;
  std::replace(compact.begin(), compact.end(), 'd', 'e');
  std::replace(compact.begin(), compact.end(), 'D', 'e');
  const float value = static_cast<float>(std::strtod(compact.c_str(), nullptr));
  if (!std::isfinite(value)) return Expected{false, 0, true};
  if (!acceptable(value)) return Expected{false};
  return Expected{true, value};
}

bool ScreenShows(const Screen& screen, const Text& text) {
  for (int row = 1; row <= kTextRows; ++row)
    if (screen.RowText(row).find(text) != Text::npos) return true;
  return false;
}

void Prompt(const std::vector<Key>& keys, bool (*acceptable)(float), const std::string& which) {
  KeyBuffer buffer;
  ScriptedOperator frontEnd(buffer);
  StillClock clock;
  Console console(buffer, frontEnd, clock);
  std::vector<Key> entry = keys;
  entry.push_back(Key::Editing(Key::Kind::Enter));
  frontEnd.lines.push_back(entry);
  frontEnd.lines.push_back({Key::Character("7"), Key::Editing(Key::Kind::Enter)});

  float value;
  try {
    value = console.PromptNumber("Center MHz ", acceptable);
  } catch (const FatalErrorSignal& error) {
    Finding("the prompt " + which + " ended with error " + std::to_string(CodeNumber(error.code)));
  } catch (const KeysUsedUp&) {
    // Keys after an Enter inside the entry make further entries; the last of them may be turned away.
    Expect(PlainLine(keys) == std::nullopt, "the prompt " + which + " turned away the entry \"7\"");
    return;
  }
  const Screen& screen = console.screen();
  CheckTextScreen(screen, "the prompt " + which);
  Expect(std::isfinite(value), "the prompt " + which + " returned a value beyond the single range");
  Expect(acceptable(value), "the prompt " + which + " returned a value it must turn away");
  Expect(screen.cursorColumn == 1, "the prompt " + which + " did not end its line");
  Expect(frontEnd.lastTurn == Turn::Prompt, "the prompt " + which + " waited for keys as another turn");
  if (const std::optional<std::string> typed = TypedBytes(keys))
    Expect((frontEnd.cuts > 0) == (typed->size() > kLongestEntry),
           "the prompt " + which + (frontEnd.cuts > 0 ? " told of a cut entry that fits" : " cut an entry without telling"));

  const std::optional<std::string> line = PlainLine(keys);
  if (!line) return;
  const bool turnedAway = frontEnd.waits == 2;
  Expect(turnedAway == ScreenShows(screen, "再入力してください"_sj),
         "the prompt " + which + (turnedAway ? " turned an entry away without asking again" : " asked again for an entry it took"));
  if (turnedAway) Expect(value == kSecondEntry, "the prompt " + which + " returned another value than the second entry's");
  const std::optional<Expected> expected = Rule(*line, acceptable);
  if (!expected) return;
  const std::string entryText = "the entry \"" + *line + "\" at the prompt " + which;
  Expect(expected->accepted != turnedAway, entryText + (turnedAway ? " was turned away" : " was taken"));
  if (expected->accepted)
    Expect(value == expected->value, entryText + " gave " + std::to_string(value) + ", not " + std::to_string(expected->value));
  if (expected->overflow)
    Expect(ScreenShows(screen, FatalMessage(FatalCode::Overflow)), entryText + " was turned away without the overflow message");
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98::fuzz;
  const std::vector<dsa98::Key> keys = KeysOf(std::string(reinterpret_cast<const char*>(data), size));
  Prompt(keys, [](float) { return true; }, "for the centre");
  Prompt(keys, NotNegative, "for the span");
  return 0;
}
