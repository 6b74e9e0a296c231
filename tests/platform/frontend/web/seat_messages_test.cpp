#include "platform/frontend/web/seat_messages.h"

#include <string>

#include <gtest/gtest.h>

namespace dsa98 {
namespace {

struct MessageCase {
  const char* name;
  const char* json;
  std::optional<SeatMessage> expected;
};

std::optional<SeatMessage> Inputs(std::vector<SeatInput> inputs) { return SeatMessage{std::move(inputs)}; }

class SeatMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(SeatMessageTest, Parses) { EXPECT_EQ(ParseSeatMessage(GetParam().json), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SeatMessageTest,
    testing::Values(
        MessageCase{"Digits", R"({"type":"text","text":"10"})",
                    Inputs({Key::Character("1"), Key::Character("0")})},
        MessageCase{"DoubleByte", R"({"type":"text","text":"あ"})", Inputs({Key::Character("\x82\xa0")})},
        MessageCase{"HalfWidthKatakana", R"({"type":"text","text":"･"})", Inputs({Key::Character("\xa5")})},
        MessageCase{"Enter", R"({"type":"key","name":"Enter"})", Inputs({Key::Editing(Key::Kind::Enter)})},
        MessageCase{"ArrowLeft", R"({"type":"key","name":"ArrowLeft"})", Inputs({Key::Editing(Key::Kind::Left)})},
        MessageCase{"F2", R"({"type":"host","function":2})", Inputs({HostCommand::MaxHold})},
        MessageCase{"AltK", R"({"type":"host","alt":"k"})", Inputs({HostCommand::MarkerToPeak})},
        MessageCase{"AltShiftRight", R"({"type":"host","marker":"right","shift":true})",
                    Inputs({HostCommand::MarkerRightTen})},
        MessageCase{"Point", R"({"type":"point","x":300,"y":120})", Inputs({SeatPoint{300, 120}})},
        MessageCase{"Break", R"({"type":"break"})", Inputs({SeatBreak{}})},
        MessageCase{"Take", R"({"type":"take"})", SeatMessage{TakeKeyboard{}}},
        MessageCase{"F11IsNoHostKey", R"({"type":"host","function":11})", std::nullopt},
        MessageCase{"HugeFunction", R"({"type":"host","function":1e300})", std::nullopt},
        MessageCase{"ShiftNotABool", R"({"type":"host","marker":"left","shift":"yes"})", Inputs({HostCommand::MarkerLeft})},
        MessageCase{"ControlCharacter", R"({"type":"text","text":"\u001b[2J"})", std::nullopt},
        MessageCase{"NoShiftJis", R"({"type":"text","text":"😀"})", std::nullopt},
        MessageCase{"EmptyText", R"({"type":"text","text":""})", std::nullopt},
        MessageCase{"UnknownKey", R"({"type":"key","name":"Escape"})", std::nullopt},
        MessageCase{"PointOutOfRange", R"({"type":"point","x":1e9,"y":0})", std::nullopt},
        MessageCase{"NotAnObject", R"([1,2])", std::nullopt},
        MessageCase{"NotJson", R"({"type":)", std::nullopt},
        MessageCase{"NoType", R"({"text":"1"})", std::nullopt}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dsa98
