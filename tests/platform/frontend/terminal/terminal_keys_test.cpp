// The terminal's bytes as keys: characters, editing keys, the break, sequences cut across reads.
#include "platform/frontend/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/text.h"

namespace dsa98 {
namespace {

OperatorInput Char(Text bytes) { return OperatorInput::Typed(Key::Character(std::move(bytes))); }
OperatorInput Edit(Key::Kind kind) { return OperatorInput::Typed(Key::Editing(kind)); }
using Inputs = std::vector<OperatorInput>;

TEST(TerminalKeyDecoderTest, PrintableAsciiAndEnter) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("5.0 R?\r"),
            (Inputs{Char("5"), Char("."), Char("0"), Char(" "), Char("R"), Char("?"), Edit(Key::Kind::Enter)}));
}

TEST(TerminalKeyDecoderTest, EnterAsCrLfOrCrLfTogether) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("1\n2\r3\r\n4\r"), (Inputs{Char("1"), Edit(Key::Kind::Enter), Char("2"), Edit(Key::Kind::Enter),
                                                   Char("3"), Edit(Key::Kind::Enter), Char("4"), Edit(Key::Kind::Enter)}));
  // The LF of a CR LF may come in the next read.
  EXPECT_EQ(decoder.Feed("\n"), Inputs{});
  EXPECT_EQ(decoder.Feed("\r\r"), (Inputs{Edit(Key::Kind::Enter), Edit(Key::Kind::Enter)}));
}

TEST(TerminalKeyDecoderTest, KanjiAndKatakanaBecomeShiftJis) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("漢ｶ"), (Inputs{Char(SjisFromUtf8("漢")), Char(SjisFromUtf8("ｶ"))}));
  EXPECT_EQ(SjisFromUtf8("漢"), "\x8A\xBF");
  // Split in the middle of the character.
  EXPECT_EQ(decoder.Feed("\xE6"), Inputs{});
  EXPECT_EQ(decoder.Feed("\xBC"), Inputs{});
  EXPECT_EQ(decoder.Feed("\xA2x"), (Inputs{Char("\x8A\xBF"), Char("x")}));
}

TEST(TerminalKeyDecoderTest, UnencodableAndMalformedUtf8AreDropped) {
  TerminalKeyDecoder decoder;
  // An emoji has no Shift-JIS code; a cut character and a stray continuation byte are no keys.
  EXPECT_EQ(decoder.Feed("a\xF0\x9F\x98\x80" "b\xE6\xBC" "c\x80" "d"), (Inputs{Char("a"), Char("b"), Char("c"), Char("d")}));
}

TEST(TerminalKeyDecoderTest, CtrlCIsTheBreakAndBackspaceBothWays) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("1\x7F\x08\x03"),
            (Inputs{Char("1"), Edit(Key::Kind::Backspace), Edit(Key::Kind::Backspace), OperatorInput::Break()}));
}

TEST(TerminalKeyDecoderTest, EditingSequencesWholeAndSplit) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("\x1b[3~\x1b[D\x1b[C\x1bOD\x1bOC\x1b[1;5D"),
            (Inputs{Edit(Key::Kind::Delete), Edit(Key::Kind::Left), Edit(Key::Kind::Right), Edit(Key::Kind::Left),
                    Edit(Key::Kind::Right), Edit(Key::Kind::Left)}));
  EXPECT_EQ(decoder.Feed("\x1b"), Inputs{});
  EXPECT_EQ(decoder.Feed("["), Inputs{});
  EXPECT_EQ(decoder.Feed("3"), Inputs{});
  EXPECT_EQ(decoder.Feed("~7"), (Inputs{Edit(Key::Kind::Delete), Char("7")}));
}

TEST(TerminalKeyDecoderTest, OtherSequencesAndControlBytesAreNoKeys) {
  TerminalKeyDecoder decoder;
  // Up, Home, Tab, Ctrl+Z, F11, ESC followed by a key that is no host key (Alt+x): the key after
  // the ESC still counts.
  EXPECT_EQ(decoder.Feed("\x1b[A\x1bOH\t\x1a\x1b[23~\x1bq9"), (Inputs{Char("q"), Char("9")}));
}

OperatorInput Host(HostCommand command) { return OperatorInput::Host(command); }

// The function keys as xterm, rxvt and the Linux console send them, the Alt combinations, and
// Alt with the arrows: all for the host layer, none a key of the analyzer.
TEST(TerminalKeyDecoderTest, HostKeys) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[24~"),
            (Inputs{Host(HostCommand::Help), Host(HostCommand::MaxHold), Host(HostCommand::MinHold),
                    Host(HostCommand::Average), Host(HostCommand::StoreReference), Host(HostCommand::Reference),
                    Host(HostCommand::Clear), Host(HostCommand::CsvSnapshot), Host(HostCommand::NextPeakLeft),
                    Host(HostCommand::NextPeakRight), Host(HostCommand::Screenshot)}));
  EXPECT_EQ(decoder.Feed("\x1b[11~\x1b[[B\x1b[1;2P"),
            (Inputs{Host(HostCommand::Help), Host(HostCommand::MaxHold), Host(HostCommand::Help)}));
  EXPECT_EQ(decoder.Feed("\x1bh\x1bM\x1b,\x1b>\x1bk\x1bl"),
            (Inputs{Host(HostCommand::Help), Host(HostCommand::MaxHold), Host(HostCommand::NextPeakLeft),
                    Host(HostCommand::NextPeakRight), Host(HostCommand::MarkerToPeak), Host(HostCommand::Layer)}));
  EXPECT_EQ(decoder.Feed("\x1b[1;3D\x1b[1;3C\x1b[1;4D\x1b[1;9C\x1b\x1b[D\x1b\x1bOC"),
            (Inputs{Host(HostCommand::MarkerLeft), Host(HostCommand::MarkerRight), Host(HostCommand::MarkerLeftTen),
                    Host(HostCommand::MarkerRight), Host(HostCommand::MarkerLeft), Host(HostCommand::MarkerRight)}));
  // Split across reads, and the plain arrows still the analyzer's.
  EXPECT_EQ(decoder.Feed("\x1bO"), Inputs{});
  EXPECT_EQ(decoder.Feed("P\x1b[D"), (Inputs{Host(HostCommand::Help), Edit(Key::Kind::Left)}));
}

}  // namespace
}  // namespace dsa98

namespace dsa98 {
namespace {

// SGR mouse reports: the left button pressed or dragged over the plot puts the marker there; a
// release, another button, the wheel or a press off the plot do nothing.
TEST(TerminalMouseTest, TheLeftButtonOverThePlotMovesTheMarker) {
  std::vector<std::pair<int, int>> asked;
  TerminalKeyDecoder decoder([&asked](int column, int line) -> std::optional<int> {
    asked.emplace_back(column, line);
    if (line > 20) return std::nullopt;
    return column * 2;
  });
  EXPECT_EQ(decoder.Feed("\x1b[<0;30;10M"), (std::vector<OperatorInput>{OperatorInput::MarkerAt(60)}));
  EXPECT_EQ(decoder.Feed("\x1b[<32;31;10M"), (std::vector<OperatorInput>{OperatorInput::MarkerAt(62)}));
  EXPECT_TRUE(decoder.Feed("\x1b[<0;31;10m").empty()) << "a release";
  EXPECT_TRUE(decoder.Feed("\x1b[<2;31;10M").empty()) << "the right button";
  EXPECT_TRUE(decoder.Feed("\x1b[<64;31;10M").empty()) << "the wheel";
  EXPECT_TRUE(decoder.Feed("\x1b[<0;31;22M").empty()) << "off the plot";
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{30, 10}, {31, 10}, {31, 22}}));
  // A report split across reads, then a key.
  EXPECT_TRUE(decoder.Feed("\x1b[<0;4").empty());
  EXPECT_EQ(decoder.Feed("0;5M7"), (std::vector<OperatorInput>{OperatorInput::MarkerAt(80),
                                                             OperatorInput::Typed(Key::Character("7"))}));
  TerminalKeyDecoder withoutMouse;
  EXPECT_TRUE(withoutMouse.Feed("\x1b[<0;30;10M").empty());
}

}  // namespace
}  // namespace dsa98
