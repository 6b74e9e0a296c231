// The host keys: keys the analyzer never reads (function keys, Alt combinations), which work the
// host layer beside it and never reach its key buffer.
//
//   F1  Alt+H  help            F5  Alt+R  store the sweep as reference   F9  Alt+,  marker to the next peak left
//   F2  Alt+M  max hold        F6  Alt+V  reference on/off               F10 Alt+.  marker to the next peak right
//   F3  Alt+N  min hold        F7  Alt+C  clear traces and marker        F12 Alt+P  screenshots
//   F4  Alt+A  average         F8  Alt+S  CSV snapshot                   Alt+K marker to the peak, Alt+L layer on/off
//   Alt+1..Alt+4 the marker M1..M4 (on at the peak when it is off), Alt+X that marker off,
//   Alt+D the reference R at that marker (again: R gone), Alt+E enter start and stop (or centre
//   and span) for the analyzer. Alt+Left / Alt+Right move the marker a column, with Shift ten.
// The peak searches, the moves and the mouse work on the marker chosen last (M1 at first).
// F11 is the window's full screen and no host key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dsa98 {

enum class HostCommand : uint8_t {
  Help,
  MaxHold,
  MinHold,
  Average,
  StoreReference,
  Reference,
  Clear,
  CsvSnapshot,
  NextPeakLeft,
  NextPeakRight,
  MarkerToPeak,
  MarkerLeft,
  MarkerRight,
  MarkerLeftTen,
  MarkerRightTen,
  Layer,
  Screenshot,
  Marker1,
  Marker2,
  Marker3,
  Marker4,
  MarkerOff,
  ReferenceMarker,
  Entry,
};

// Marker1..Marker4 for the marker numbered 0..3.
HostCommand MarkerCommand(int n);

// F1..F12; nothing for F11 and for numbers outside 1..12.
std::optional<HostCommand> HostCommandOfFunctionKey(int number);
// Alt and a character key (ASCII, either case); nothing when that combination is no host key.
std::optional<HostCommand> HostCommandOfAltKey(char key);
// Alt (and Shift) with the left or right arrow.
HostCommand MarkerMove(bool right, bool shift);
// The command's name in the key script: "f2", "alt+left", ...; every command has one.
std::string_view ScriptNameOf(HostCommand command);
std::optional<HostCommand> HostCommandOfScriptName(std::string_view lowerCaseName);

}  // namespace dsa98
