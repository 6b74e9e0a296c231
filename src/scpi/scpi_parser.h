// The SCPI parser: a line of the client (an IEEE 488.2 program message) into its commands, each
// header looked up once in a table of headers.
//
// A header in the table is written as SCPI documents write it: "[SENSe]:FREQuency:CENTer" (the
// upper-case letters are the short form, the whole word the long form, a node in brackets may be
// left out) and "CALCulate:MARKer#:X" (the node takes a numeric suffix, 1 when none is typed).
// Several commands in a line are separated by ";"; a header after ";" that starts with neither
// ":" nor "*" continues the path of the one before it (FREQ:CENT 1MHZ;SPAN 2MHZ is
// FREQ:CENT and FREQ:SPAN), and a leading ":" starts again from the root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scpi/scpi_status.h"

namespace dsa98::scpi {

// A number with the unit typed after it (upper-cased, empty when none).
struct Numeric {
  double value = 0;
  std::string unit;
  friend bool operator==(const Numeric&, const Numeric&) = default;
};
// Character data: a mnemonic such as ON, ASCii, TRACE1 (upper-cased).
struct Word {
  std::string text;
  friend bool operator==(const Word&, const Word&) = default;
};
// String data: '...' or "..." with the quotes taken away.
struct String {
  std::string text;
  friend bool operator==(const String&, const String&) = default;
};
using Parameter = std::variant<Numeric, Word, String>;

// One entry of the table: its pattern, what the engine calls it, and whether it may be set and
// queried.
struct CommandHeader {
  std::string_view pattern;
  int id;
  bool settable;
  bool queryable;
};

class HeaderTable {
 public:
  explicit HeaderTable(const std::vector<CommandHeader>& headers);

  struct Match {
    int id = 0;
    std::vector<int> suffixes;  // one per suffix node of the pattern, in order
  };
  // The entry that the typed nodes name, if any. Each typed node is (mnemonic, suffix or -1).
  std::optional<Match> Find(const std::vector<std::pair<std::string, int>>& nodes, bool query) const;

 private:
  struct Node {
    std::string shortForm, longForm;
    bool optional = false;
    bool suffix = false;
  };
  struct Entry {
    std::vector<Node> nodes;
    CommandHeader header;
  };
  std::vector<Entry> entries_;
};

// One command of a line, its header resolved.
struct Command {
  int id = 0;
  bool query = false;
  std::vector<int> suffixes;
  std::vector<Parameter> parameters;
  std::string header;  // as typed, for the messages of its errors
};

// A line taken apart: the commands up to the first that could not be parsed, then that error (the
// rest of the line is dropped, as IEEE 488.2 has it after a command error).
struct ParsedLine {
  std::vector<Command> commands;
  std::optional<Error> error;
};

// Common commands (*IDN?, ...) are entries whose pattern starts with "*".
ParsedLine ParseLine(std::string_view line, const HeaderTable& table);

}  // namespace dsa98::scpi
