/*
 * Takes a line apart from left to right with one Reader that the parsing functions share.
 * ParseLine refuses unprintable bytes, then for each command reads the header's nodes, puts the
 * path of the header before in front of a relative one, resolves the whole through
 * HeaderTable::Find and reads the parameters. A syntax error is thrown as ParseFailure from
 * wherever it is found and caught in ParseLine, which keeps the commands already finished. The
 * table is built from its patterns beforehand and stays unchanged while lines are parsed.
 */
#include "scpi/scpi_parser.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace dsa98::scpi {

namespace {

using TypedNode = std::pair<std::string, int>;  // mnemonic upper-cased, suffix or -1

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// The line as a cursor over its bytes.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  // Checks no bound: the callers have seen a character with Peek or AtEnd first.
  char Take() { return text_[at_++]; }
  bool TakeIf(char c) {
    if (Peek() != c || AtEnd()) return false;
    ++at_;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[at_])) ++at_;
  }
  std::size_t at() const { return at_; }
  void Seek(std::size_t at) { at_ = at; }
  std::string_view Slice(std::size_t from) const { return text_.substr(from, at_ - from); }
  // Letters, digits and "_" after a letter: a mnemonic or character data.
  std::string_view TakeMnemonic() {
    const std::size_t from = at_;
    if (!IsLetter(Peek())) return {};
    while (!AtEnd() && (IsLetter(text_[at_]) || IsDigit(text_[at_]) || text_[at_] == '_')) ++at_;
    return text_.substr(from, at_ - from);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A failure inside one command: it ends the parse of the line.
struct ParseFailure {
  Error error;
};

[[noreturn]] void Fail(ErrorCode code, std::string_view detail) { throw ParseFailure{Error{code, std::string(detail)}}; }

TypedNode SplitSuffix(std::string_view mnemonic) {
  std::size_t digits = mnemonic.size();
  while (digits > 0 && IsDigit(mnemonic[digits - 1])) --digits;
  if (digits == mnemonic.size()) return {UpperCased(mnemonic), -1};
  int suffix = 0;
  // Digits past a value above 100000 are dropped, which keeps the int from overflowing: 9999999
  // stops at 999999, still far outside the range of a marker number.
  for (char c : mnemonic.substr(digits)) suffix = suffix > 100000 ? suffix : suffix * 10 + (c - '0');
  return {UpperCased(mnemonic.substr(0, digits)), suffix};
}

// Walks over the number's form by hand, so that std::from_chars gets exactly the slice that
// belongs to it, then takes a unit if one follows. "5." and ".5" pass because digits on both sides
// of the point count together; "." alone fails.
Numeric ParseNumeric(Reader& in) {
  const std::size_t from = in.at();
  in.TakeIf('+') || in.TakeIf('-');
  int digits = 0;
  while (IsDigit(in.Peek())) in.Take(), ++digits;
  if (in.TakeIf('.'))
    while (IsDigit(in.Peek())) in.Take(), ++digits;
  if (digits == 0) Fail(ErrorCode::Syntax, in.Slice(from));
  if (in.Peek() == 'e' || in.Peek() == 'E') {
    const std::size_t mark = in.at();
    in.Take();
    in.TakeIf('+') || in.TakeIf('-');
    int exponentDigits = 0;
    while (IsDigit(in.Peek())) in.Take(), ++exponentDigits;
    // No digits: the E was the start of a unit (1EHZ is no unit either, and is refused there).
    if (exponentDigits == 0) in.Seek(mark);
  }
  std::string_view text = in.Slice(from);
  // std::from_chars takes a minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Numeric number;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number.value);
  if (error == std::errc::result_out_of_range) {
    // Beyond the double's range: infinite, or 0 for a tiny one; the commands refuse the first.
    const bool tiny = text.find_first_of("123456789") == std::string_view::npos ||
                      text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
    number.value = tiny ? 0.0 : (text.front() == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
  } else if (error != std::errc() || end != text.data() + text.size()) {
    Fail(ErrorCode::Syntax, in.Slice(from));
  }
  // Blanks may stand between number and unit, so "1 MHZ" reads as "1MHZ"; when no unit follows,
  // the cursor goes back to the number's end.
  const std::size_t beforeBlanks = in.at();
  in.SkipBlanks();
  const std::string_view unit = in.TakeMnemonic();
  if (unit.empty()) in.Seek(beforeBlanks);
  number.unit = UpperCased(unit);
  return number;
}

// The caller has seen the opening quote. A doubled quote of the same kind stands for one, so
// 'it''s' gives it's, and the other kind is an ordinary character; ";" and "," inside do not end
// the parameter.
String ParseString(Reader& in) {
  const char quote = in.Take();
  String string;
  for (;;) {
    if (in.AtEnd()) Fail(ErrorCode::Syntax, "string without its closing quote");
    const char c = in.Take();
    if (c == quote) {
      if (!in.TakeIf(quote)) return string;
    }
    string.text += c;
  }
}

Parameter ParseParameter(Reader& in) {
  const char c = in.Peek();
  if (IsDigit(c) || c == '+' || c == '-' || c == '.') return ParseNumeric(in);
  if (IsLetter(c)) return Word{UpperCased(in.TakeMnemonic())};
  if (c == '\'' || c == '"') return ParseString(in);
  if (c == '#') Fail(ErrorCode::DataType, "block and non-decimal data are not taken");
  // The view points at a local, which is enough because Fail copies it into the error before this
  // function is left.
  Fail(ErrorCode::Syntax, std::string_view(&c, 1));
}

bool EndOfCommand(const Reader& in) { return in.AtEnd() || in.Peek() == ';'; }

std::vector<Parameter> ParseParameters(Reader& in, std::string_view header) {
  std::vector<Parameter> parameters;
  in.SkipBlanks();
  if (EndOfCommand(in)) return parameters;
  for (;;) {
    in.SkipBlanks();
    // An empty list has returned above, so a missing value here follows a comma or stands before
    // one: "1," and ",1" both fail.
    if (EndOfCommand(in) || in.Peek() == ',') Fail(ErrorCode::Syntax, std::string(header) + ": empty parameter");
    parameters.push_back(ParseParameter(in));
    in.SkipBlanks();
    if (EndOfCommand(in)) return parameters;
    if (!in.TakeIf(',')) Fail(ErrorCode::Syntax, std::string(header) + ": parameters run together");
  }
}

// The header's nodes as typed: "*IDN" alone, or mnemonics separated by ":".
std::vector<TypedNode> ParseHeaderNodes(Reader& in, bool& absolute, bool& common) {
  std::vector<TypedNode> nodes;
  const std::size_t from = in.at();
  if (in.TakeIf('*')) {
    common = true;
    const std::string_view mnemonic = in.TakeMnemonic();
    if (mnemonic.empty()) Fail(ErrorCode::Syntax, in.Slice(from));
    nodes.emplace_back("*" + UpperCased(mnemonic), -1);
    return nodes;
  }
  absolute = in.TakeIf(':');
  do {
    const std::string_view mnemonic = in.TakeMnemonic();
    if (mnemonic.empty()) Fail(ErrorCode::Syntax, in.Slice(from).empty() ? std::string_view("empty header") : in.Slice(from));
    nodes.push_back(SplitSuffix(mnemonic));
  } while (in.TakeIf(':'));
  return nodes;
}

}  // namespace

// Cuts each pattern into nodes, taking "[", ":", the word, "#" and "]" in that order, each if
// present, which covers both "[SENSe]:" and "[:DATA]". "CALCulate:MARKer#[:STATe]" gives CALC,
// MARK with a suffix, and an optional STAT.
HeaderTable::HeaderTable(const std::vector<CommandHeader>& headers) {
  for (const CommandHeader& header : headers) {
    Entry entry{{}, header};
    std::string_view pattern = header.pattern;
    while (!pattern.empty()) {
      Node node;
      if (pattern.front() == '[') {
        node.optional = true;
        pattern.remove_prefix(1);
      }
      if (!pattern.empty() && pattern.front() == ':') pattern.remove_prefix(1);
      std::size_t end = 0;
      while (end < pattern.size() && pattern[end] != ':' && pattern[end] != '[' && pattern[end] != ']' && pattern[end] != '#')
        ++end;
      const std::string_view word = pattern.substr(0, end);
      pattern.remove_prefix(end);
      if (!pattern.empty() && pattern.front() == '#') {
        node.suffix = true;
        pattern.remove_prefix(1);
      }
      if (!pattern.empty() && pattern.front() == ']') pattern.remove_prefix(1);
      node.longForm = UpperCased(word);
      // Whatever is not a lower-case letter belongs to the short form, so the "*" of "*IDN" stays
      // in both forms.
      for (char c : word)
        if (!(c >= 'a' && c <= 'z')) node.shortForm += c;
      entry.nodes.push_back(std::move(node));
    }
    entries_.push_back(std::move(entry));
  }
}

// Tries the entries in table order and returns the first that fits. An entry without the asked
// form, query or setting, is skipped, so setting a query-only header ends as an undefined header.
std::optional<HeaderTable::Match> HeaderTable::Find(const std::vector<std::pair<std::string, int>>& typed,
                                                    bool query) const {
  for (const Entry& entry : entries_) {
    if (query ? !entry.header.queryable : !entry.header.settable) continue;
    Match match{entry.header.id, {}};
    // Typed node i against pattern node j, optional nodes either taken or left out.
    auto matches = [&](auto& self, std::size_t i, std::size_t j) -> bool {
      if (j == entry.nodes.size()) return i == typed.size();
      const Node& node = entry.nodes[j];
      const std::size_t suffixesBefore = match.suffixes.size();
      if (i < typed.size() && (typed[i].first == node.shortForm || typed[i].first == node.longForm) &&
          (node.suffix || typed[i].second < 0)) {
        if (node.suffix) match.suffixes.push_back(typed[i].second < 0 ? 1 : typed[i].second);
        if (self(self, i + 1, j + 1)) return true;
        // What a failed branch added is taken back before the node is tried as left out.
        match.suffixes.resize(suffixesBefore);
      }
      if (!node.optional) return false;
      // A left-out node still gives its 1, which keeps the positions fixed: DISP:TRAC2:Y:RLEV:OFFS
      // yields {1, 2} for window and trace.
      if (node.suffix) match.suffixes.push_back(1);
      if (self(self, i, j + 1)) return true;
      match.suffixes.resize(suffixesBefore);
      return false;
    };
    if (matches(matches, 0, 0)) return match;
  }
  return std::nullopt;
}

ParsedLine ParseLine(std::string_view line, const HeaderTable& table) {
  ParsedLine parsed;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    // Checked for the whole line before any command is read, so one such byte leaves no command to
    // run; a carriage return left at the end counts too.
    if ((byte < 0x20 && c != '\t') || byte >= 0x7F) {
      parsed.error = Error{ErrorCode::Command, "invalid character in the line"};
      return parsed;
    }
  }
  Reader in(line);
  std::vector<TypedNode> path;  // the nodes a relative header continues
  try {
    for (;;) {
      in.SkipBlanks();
      if (in.AtEnd()) return parsed;
      const std::size_t from = in.at();
      bool absolute = false, common = false;
      std::vector<TypedNode> nodes = ParseHeaderNodes(in, absolute, common);
      const bool query = in.TakeIf('?');
      const std::string header(in.Slice(from));
      if (!in.AtEnd() && !IsBlank(in.Peek()) && in.Peek() != ';') Fail(ErrorCode::Syntax, header + in.Peek());
      // Common commands neither use nor change the path: in FREQ:CENT 1MHZ;*WAI;SPAN 2MHZ the last
      // is still FREQ:SPAN.
      if (!common && !absolute) nodes.insert(nodes.begin(), path.begin(), path.end());
      const std::optional<HeaderTable::Match> match = table.Find(nodes, query);
      if (!match) Fail(ErrorCode::UndefinedHeader, header);
      // Everything but the last node, with the inherited ones included; ParseHeaderNodes gives at
      // least one node, so there is a last one to leave out.
      if (!common) path.assign(nodes.begin(), nodes.end() - 1);
      Command command{match->id, query, match->suffixes, ParseParameters(in, header), header};
      parsed.commands.push_back(std::move(command));
      // A ";" at the line's end is allowed: the loop starts again, finds the end and returns.
      if (!in.TakeIf(';')) return parsed;
      in.SkipBlanks();
      if (in.Peek() == ';') Fail(ErrorCode::Syntax, "empty command between \";\"");
    }
  } catch (const ParseFailure& failure) {
    parsed.error = failure.error;
  }
  return parsed;
}

}  // namespace dsa98::scpi
