/*
 * Maps function keys, Alt combinations and key script names to host commands by searching one
 * constant table, kBindings, from the top. MarkerCommand() and MarkerMove() do without the table
 * and compute or choose the command. Nothing here changes after the start, so no call order
 * matters.
 */
#include "host/host_keys.h"

#include <array>

namespace dsa98 {

namespace {

struct Binding {
  HostCommand command;
  int functionKey;              // 0: none
  char altKey;                  // 0: none
  std::string_view scriptName;  // the function key's name, else the Alt combination's
};

// The count must match the rows: a spare entry would be zeroed and so read as Help with an empty
// script name. The arrow rows carry no key because MarkerMove() serves them.
constexpr std::array<Binding, 24> kBindings{{
    {HostCommand::Help, 1, 'h', "f1"},
    {HostCommand::MaxHold, 2, 'm', "f2"},
    {HostCommand::MinHold, 3, 'n', "f3"},
    {HostCommand::Average, 4, 'a', "f4"},
    {HostCommand::StoreReference, 5, 'r', "f5"},
    {HostCommand::Reference, 6, 'v', "f6"},
    {HostCommand::Clear, 7, 'c', "f7"},
    {HostCommand::CsvSnapshot, 8, 's', "f8"},
    {HostCommand::NextPeakLeft, 9, ',', "f9"},
    {HostCommand::NextPeakRight, 10, '.', "f10"},
    {HostCommand::Screenshot, 12, 'p', "f12"},
    {HostCommand::MarkerToPeak, 0, 'k', "alt+k"},
    {HostCommand::Layer, 0, 'l', "alt+l"},
    {HostCommand::MarkerLeft, 0, 0, "alt+left"},
    {HostCommand::MarkerRight, 0, 0, "alt+right"},
    {HostCommand::MarkerLeftTen, 0, 0, "alt+shift+left"},
    {HostCommand::MarkerRightTen, 0, 0, "alt+shift+right"},
    {HostCommand::Marker1, 0, '1', "alt+1"},
    {HostCommand::Marker2, 0, '2', "alt+2"},
    {HostCommand::Marker3, 0, '3', "alt+3"},
    {HostCommand::Marker4, 0, '4', "alt+4"},
    {HostCommand::MarkerOff, 0, 'x', "alt+x"},
    {HostCommand::ReferenceMarker, 0, 'd', "alt+d"},
    {HostCommand::Entry, 0, 'e', "alt+e"},
}};

}  // namespace

// The test against 0 keeps number 0 from matching the rows without a function key.
std::optional<HostCommand> HostCommandOfFunctionKey(int number) {
  for (const Binding& b : kBindings)
    if (b.functionKey != 0 && b.functionKey == number) return b.command;
  return std::nullopt;
}

std::optional<HostCommand> HostCommandOfAltKey(char key) {
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
  // The shifted "," and "." of a US keyboard mean the same.
  if (key == '<') key = ',';
  if (key == '>') key = '.';
  for (const Binding& b : kBindings)
    if (b.altKey != 0 && b.altKey == key) return b.command;
  return std::nullopt;
}

// n = 2 gives Marker3. This needs the four enumerators in a row and n from 0 to 3, which is not
// checked.
HostCommand MarkerCommand(int n) { return static_cast<HostCommand>(static_cast<int>(HostCommand::Marker1) + n); }

HostCommand MarkerMove(bool right, bool shift) {
  if (shift) return right ? HostCommand::MarkerRightTen : HostCommand::MarkerLeftTen;
  return right ? HostCommand::MarkerRight : HostCommand::MarkerLeft;
}

std::string_view ScriptNameOf(HostCommand command) {
  for (const Binding& b : kBindings)
    if (b.command == command) return b.scriptName;
  return {};
}

std::optional<HostCommand> HostCommandOfScriptName(std::string_view name) {
  for (const Binding& b : kBindings)
    if (b.scriptName == name) return b.command;
  // An Alt combination also by its key, where the command has a function key as well.
  constexpr std::string_view kAlt = "alt+";
  // "alt+m" is in no row, as max hold is listed as "f2"; its five characters lead to the Alt key
  // 'm' and so to MaxHold. Longer names such as "alt+left" are found in the table above.
  if (name.size() == kAlt.size() + 1 && name.starts_with(kAlt)) return HostCommandOfAltKey(name.back());
  return std::nullopt;
}

}  // namespace dsa98
