/*
 * Judges the terminal in two independent steps. FactsOfEnvironment gathers environment variables
 * and terminfo values, and CapabilitiesOf turns them into capabilities without looking at the
 * process itself, so given facts yield the same result. Separately, the replies to GraphicsQueries
 * go through TerminalAnswers, which splits the incoming bytes into answers and key input, and
 * ResolveGraphics reads the outcome. Its result for Auto is only final once the answers have been
 * fed in.
 */
#include "platform/frontend/terminal/terminal_caps.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

// Last: its macros (columns, lines, ...) must meet nothing after them.
#include <curses.h>
#include <term.h>

namespace dsa98 {

namespace {

constexpr char kEsc = '\x1b';

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char may hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool LocaleIsUtf8(const std::string& locale) {
  const std::string lower = Lower(locale);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

std::optional<TerminfoFacts> ReadTerminfo(const std::string& term) {
  if (term.empty()) return std::nullopt;
  int error = 0;
  // With an error pointer given, setupterm returns on an unknown terminal; with null it would
  // print a message and exit the program.
  if (setupterm(term.c_str(), -1, &error) != OK) return std::nullopt;
  TerminfoFacts facts;
  facts.colours = tigetnum(const_cast<char*>("colors"));
  auto has = [](const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // tigetstr has two failure values: null for an absent capability and -1 for a name that is not
    // a string capability.
    return value != nullptr && value != reinterpret_cast<char*>(-1);
  };
  facts.cursorAddressing = has("cup");
  facts.alternateScreen = has("smcup");
  // Frees the entry only after the last lookup; the facts keep numbers and flags, no pointers into
  // it.
  del_curterm(cur_term);
  return facts;
}

// Splits at semicolons; a field without a leading number stays as -1, so positions are kept:
// "6;;20" gives 6, -1, 20.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(';'), text.size());
    int value = -1;
    std::from_chars(text.data(), text.data() + end, value);
    numbers.push_back(value);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return numbers;
}

}  // namespace

TerminalFacts FactsOfEnvironment() {
  TerminalFacts facts;
  facts.term = Environment("TERM");
  facts.colorTerm = Environment("COLORTERM");
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    facts.locale = Environment(name);
    if (!facts.locale.empty()) break;
  }
  facts.terminfo = ReadTerminfo(facts.term);
  return facts;
}

TerminalCapabilities CapabilitiesOf(const TerminalFacts& facts) {
  TerminalCapabilities caps;
  caps.utf8 = LocaleIsUtf8(facts.locale);
  // Comes before terminfo and discards the locale's UTF-8 too.
  if (facts.term == "dumb") return TerminalCapabilities{false, ColourDepth::None, false, false};
  if (facts.terminfo) {
    caps.cursorAddressing = facts.terminfo->cursorAddressing;
    caps.alternateScreen = facts.terminfo->alternateScreen;
    const int colours = facts.terminfo->colours;
    // Counts between the steps fall to the lower one: 88 colours give Eight, and -1 (no such
    // capability) gives None.
    caps.colours = colours >= 1 << 24 ? ColourDepth::Direct
                   : colours >= 256   ? ColourDepth::Indexed256
                   : colours >= 8     ? ColourDepth::Eight
                                      : ColourDepth::None;
  }
  if (!caps.cursorAddressing) return TerminalCapabilities{caps.utf8, ColourDepth::None, false, false};
  const std::string colorTerm = Lower(facts.colorTerm);
  // COLORTERM can raise a colour depth but not bring colours to an entry that has none.
  if (caps.colours != ColourDepth::None && (colorTerm == "truecolor" || colorTerm == "24bit"))
    caps.colours = ColourDepth::Direct;
  return caps;
}

std::string_view GraphicsQueries() {
  // A 1 x 1 RGB picture offered under id 31 and only queried (a=q): a terminal that speaks the
  // protocol answers ESC _ G i=31 ; OK ESC \.
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
         "\x1b[16t"
         "\x1b[c";
}

// State lives in pending_, so a sequence split across two reads is still joined.
void TerminalAnswers::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (pending_.empty()) {
      if (c == kEsc) pending_ += c;
      else keys_ += c;
      continue;
    }
    pending_ += c;
    const char kind = pending_.size() > 1 ? pending_[1] : 0;
    const auto byte = static_cast<unsigned char>(c);
    bool ended = false;
    if (pending_.size() == 2) {
      // Only CSI and APC answers are taken; ESC and any other byte is a key (Alt and a key).
      if (kind != '[' && kind != '_') {
        keys_ += pending_;
        pending_.clear();
      }
      // The introducer must not reach the end test below: '[' is 0x5B, itself within the final
      // byte range.
      continue;
    }
    if (kind == '[') ended = byte >= 0x40 && byte <= 0x7E;
    if (kind == '_') ended = pending_.ends_with("\x1b\\");
    if (ended) {
      Sequence(pending_);
      pending_.clear();
    } else if (pending_.size() > 256) {
      // Bounds an unterminated sequence: at 257 bytes it is handed on as keys and parsing starts
      // afresh.
      keys_ += pending_;
      pending_.clear();
    }
  }
}

// One whole sequence: an answer is taken in, anything else (a key's sequence) passed on.
void TerminalAnswers::Sequence(std::string_view sequence) {
  const std::string_view body = sequence.substr(2);
  if (sequence[1] == '_') {
    if (body.starts_with("Gi=31;")) kitty_ = body.substr(6).starts_with("OK");
    return;
  }
  if (body.starts_with("?") && body.ends_with("c")) {
    attributesSeen_ = true;
    const std::vector<int> attributes = Numbers(body.substr(1, body.size() - 2));
    // The first number is the terminal's class, not a feature, so it is skipped: "?62;4c" means
    // sixel, "?4c" does not.
    sixel_ = std::find(attributes.begin() + (attributes.empty() ? 0 : 1), attributes.end(), 4) != attributes.end();
    return;
  }
  if (body.starts_with("6;") && body.ends_with("t")) {
    const std::vector<int> size = Numbers(body.substr(2, body.size() - 3));
    if (size.size() == 2 && size[0] > 0 && size[1] > 0) {
      // Height comes first in the reply: "6;20;10t" is a cell 10 wide and 20 high.
      cellHeight_ = size[0];
      cellWidth_ = size[1];
    }
    return;
  }
  keys_ += sequence;
}

TerminalGraphics ResolveGraphics(TerminalGraphics asked, const TerminalAnswers& answers) {
  if (asked != TerminalGraphics::Auto) return asked;
  // Kitty wins when both protocols were answered for.
  if (answers.kitty()) return TerminalGraphics::Kitty;
  if (answers.sixel()) return TerminalGraphics::Sixel;
  return TerminalGraphics::Braille;
}

}  // namespace dsa98
