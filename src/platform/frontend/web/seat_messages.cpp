/*
 * Turns one WebSocket text from the page into the inputs it stands for, or into nothing when any
 * part of it does not fit. ParseSeatMessage reads the JSON without exceptions, and Parse picks the
 * form by "type" and checks each field before reading it. Characters and Coordinate vet the
 * values. No state is kept between messages.
 */
#include "platform/frontend/web/seat_messages.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "runtime/text.h"

namespace dsa98 {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxTextBytes = 256;  // a number entry holds 255

struct NamedKey {
  std::string_view name;
  Key::Kind kind;
};
constexpr std::array<NamedKey, 5> kNamedKeys{{{"Enter", Key::Kind::Enter},
                                              {"Backspace", Key::Kind::Backspace},
                                              {"Delete", Key::Kind::Delete},
                                              {"ArrowLeft", Key::Kind::Left},
                                              {"ArrowRight", Key::Kind::Right}}};

// All or nothing: "100" gives three keys, but one bad character drops the whole text, so that a
// half-typed number never reaches the program.
std::optional<std::vector<SeatInput>> Characters(const std::string& utf8) {
  if (utf8.empty() || utf8.size() > kMaxTextBytes) return std::nullopt;
  std::vector<SeatInput> keys;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = Utf8CharacterLength(utf8, at);
    if (length == 0) return std::nullopt;
    const unsigned char first = static_cast<unsigned char>(utf8[at]);
    // Bytes of a multi-byte character are 0x80 or more, so this test hits only single-byte control
    // characters.
    if (first < 0x20 || first == 0x7f) return std::nullopt;
    Text sjis;
    try {
      sjis = SjisFromUtf8(std::string_view(utf8).substr(at, length));
    } catch (const std::invalid_argument&) {
      return std::nullopt;
    }
    if (sjis.empty()) return std::nullopt;
    keys.emplace_back(Key::Character(std::move(sjis)));
    at += length;
  }
  return keys;
}

// The page must send whole numbers: 312 passes, while 312.0 is a float to the JSON library and is
// refused. The range is checked before the cast, which could otherwise change the value.
std::optional<int> Coordinate(const json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<int64_t>();
  if (number < -100000 || number > 100000) return std::nullopt;
  return static_cast<int>(number);
}

std::optional<SeatMessage> Parse(const json& message) {
  if (!message.is_object() || !message.contains("type") || !message["type"].is_string()) return std::nullopt;
  const std::string type = message["type"].get<std::string>();
  auto text = [&](const char* field) -> std::optional<std::string> {
    if (!message.contains(field) || !message[field].is_string()) return std::nullopt;
    return message[field].get<std::string>();
  };
  if (type == "take") return TakeKeyboard{};
  if (type == "break") return std::vector<SeatInput>{SeatBreak{}};
  if (type == "text") {
    const auto typed = text("text");
    if (!typed) return std::nullopt;
    auto keys = Characters(*typed);
    if (!keys) return std::nullopt;
    return std::move(*keys);
  }
  if (type == "key") {
    const auto name = text("name");
    for (const NamedKey& key : kNamedKeys)
      if (name && *name == key.name) return std::vector<SeatInput>{Key::Editing(key.kind)};
    return std::nullopt;
  }
  if (type == "host") {
    std::optional<HostCommand> command;
    // The first form that fits wins: function, then a one-byte alt, then marker. The clamp comes
    // before the narrowing to int: 4294967298 would otherwise wrap to 2 and pass for F2, where now
    // it becomes 99.
    if (message.contains("function") && message["function"].is_number_integer())
      command = HostCommandOfFunctionKey(static_cast<int>(std::clamp<int64_t>(message["function"].get<int64_t>(), 0, 99)));
    else if (const auto alt = text("alt"); alt && alt->size() == 1)
      command = HostCommandOfAltKey((*alt)[0]);
    else if (const auto marker = text("marker"); marker && (*marker == "left" || *marker == "right"))
      command = MarkerMove(*marker == "right", message.contains("shift") && message["shift"].is_boolean() && message["shift"].get<bool>());
    if (!command) return std::nullopt;
    return std::vector<SeatInput>{*command};
  }
  if (type == "point") {
    const auto x = message.contains("x") ? Coordinate(message["x"]) : std::nullopt;
    const auto y = message.contains("y") ? Coordinate(message["y"]) : std::nullopt;
    if (!x || !y) return std::nullopt;
    return std::vector<SeatInput>{SeatPoint{*x, *y}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SeatMessage> ParseSeatMessage(std::string_view text) {
  // With false as the last argument malformed JSON gives a discarded value instead of an
  // exception.
  const json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) return std::nullopt;
  return Parse(message);
}

}  // namespace dsa98
