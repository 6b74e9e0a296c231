// What the page sends on its WebSocket, one JSON object a message:
//   {"type":"text","text":"100"}        typed characters (UTF-8), each one key
//   {"type":"key","name":"Enter"}       Enter, Backspace, Delete, ArrowLeft, ArrowRight
//   {"type":"host","function":2}        a host key: F1..F12,
//   {"type":"host","alt":"k"}           Alt and a character,
//   {"type":"host","marker":"left","shift":true}   Alt (and Shift) with an arrow
//   {"type":"point","x":312,"y":140}    a click on the picture, in its pixels
//   {"type":"break"}                    Ctrl+C, the Break button
//   {"type":"take"}                     take the keyboard
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/frontend/web/remote_seat.h"

namespace dsa98 {

struct TakeKeyboard {
  friend bool operator==(const TakeKeyboard&, const TakeKeyboard&) = default;
};

// The inputs of one message in order (a text gives one key a character), or TakeKeyboard.
using SeatMessage = std::variant<std::vector<SeatInput>, TakeKeyboard>;

// Nothing for a message that is no such object, a character without a Shift-JIS code or a
// control character, an unknown key or host key name.
std::optional<SeatMessage> ParseSeatMessage(std::string_view json);

}  // namespace dsa98
