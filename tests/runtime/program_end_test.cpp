/*
 * Checks how a fatal error is reported: the signal that FatalError throws, the text made from its
 * place number, and the message for a code. SignalOf turns the throw into a value, which the tests
 * compare or pass on to FatalPlaceText. A parameterised table runs codes through FatalMessage and
 * compares the bytes.
 */
#include "runtime/program_end.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/case_names.h"

namespace dsa98 {
namespace {

// The default argument is evaluated at the call, so a call without a location reports the caller's
// line, not one in here.
FatalErrorSignal SignalOf(FatalCode code, std::source_location where = std::source_location::current()) {
  try {
    FatalError(code, where);
  } catch (const FatalErrorSignal& signal) {
    return signal;
  }
  return {};
}

TEST(FatalError, CarriesTheCodeAndAStablePlace) {
  auto here = std::source_location::current();
  FatalErrorSignal first = SignalOf(FatalCode::FileNotFound, here);
  FatalErrorSignal again = SignalOf(FatalCode::EndOfFile, here);
  EXPECT_EQ(first.code, FatalCode::FileNotFound);
  EXPECT_EQ(again.code, FatalCode::EndOfFile);
  // Two codes raised from one location share a place: it depends on where the error was raised,
  // not on its kind.
  EXPECT_EQ(first.place, again.place);
  // The low 16 bits hold the line number, which works while the line is below 65536.
  EXPECT_EQ(first.place & 0xFFFF, here.line());
  FatalErrorSignal elsewhere = SignalOf(FatalCode::FileNotFound);
  EXPECT_NE(elsewhere.place, first.place);
  EXPECT_EQ(elsewhere.place >> 16, first.place >> 16);  // same file, same segment
}

TEST(FatalPlaceText, TwoGroupsOfFourUpperCaseHexDigits) {
  EXPECT_EQ(FatalPlaceText(0x1A2BC3D4u), "1A2B:C3D4");
  EXPECT_EQ(FatalPlaceText(0x00000007u), "0000:0007");
  EXPECT_EQ(FatalPlaceText(0xFFFFFFFFu), "FFFF:FFFF");
  // A real place changes when lines move, so only its shape is checked: 4 digits, a colon at index
  // 4, 4 digits.
  Text text = FatalPlaceText(SignalOf(FatalCode::BadArgument).place);
  ASSERT_EQ(text.size(), 9u);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 4)
      EXPECT_EQ(c, ':');
    else
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << text;
  }
}

// The code is a plain number so that the table can hold values without a message of their own,
// such as 0 and 52.
struct MessageCase {
  int16_t code;
  const char* utf8;
};

class FatalMessageTable : public ::testing::TestWithParam<MessageCase> {};

// Compared as Shift-JIS bytes converted at run time, so the compile-time literal is checked too.
TEST_P(FatalMessageTable, ShiftJisText) {
  EXPECT_EQ(FatalMessage(static_cast<FatalCode>(GetParam().code)), SjisFromUtf8(GetParam().utf8)) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCode, FatalMessageTable,
    ::testing::Values(MessageCase{5, "引数が許される範囲ではありません(ERR=5)"},
                      MessageCase{6, "計算結果がオーバーフローしました(ERR=6)"},
                      MessageCase{7, "メモリが足りません(ERR=7)"},
                      MessageCase{9, "配列の添字が許される範囲にありません(ERR=9)"},
                      MessageCase{11, "0 で除算しました(ERR=11)"},
                      MessageCase{14, "文字領域が足りません(ERR=14)"},
                      MessageCase{53, "ファイルが見つかりません(ERR=53)"},
                      MessageCase{57, "I/O デバイス に異常があります(ERR=57)"},
                      MessageCase{61, "ディスクに書き込むスペースがありません(ERR=61)"},
                      MessageCase{62, "ファイルの終わりに達しました(ERR=62)"},
                      MessageCase{67, "ファイルが多すぎます(ERR=67)"},
                      MessageCase{70, "ファイル･ディスクが書き込み禁止です(ERR=70)"},
                      MessageCase{71, "ディスクが準備されていません(ERR=71)"},
                      MessageCase{72, "ディスクが異常です(ERR=72)"},
                      MessageCase{75, "パス名が不適切です(ERR=75)"},
                      MessageCase{76, "パス名が見つかりません(ERR=76)"},
                      MessageCase{0, "未定義のエラーが発生しました(ERR=?" "?)"},
                      MessageCase{1, "未定義のエラーが発生しました(ERR=?" "?)"},
                      MessageCase{52, "未定義のエラーが発生しました(ERR=?" "?)"},
                      MessageCase{-1, "未定義のエラーが発生しました(ERR=?" "?)"},
                      MessageCase{255, "未定義のエラーが発生しました(ERR=?" "?)"}),
    [](const auto& info) { return "Code" + testing::NumberName(info.param.code); });

TEST(FatalMessage, HalfWidthDotIsOneByte) {
  Text message = FatalMessage(FatalCode::WriteProtected);
  EXPECT_NE(message.find("\x83\x8B\xA5\x83\x66"), Text::npos);  // "ル", "･", "デ"
  // 4 two-byte characters, the one-byte dot, 13 two-byte characters and the 8 ASCII bytes of
  // "(ERR=70)" make 43.
  EXPECT_EQ(message.size(), 8u + 1 + 26 + 8);
}

}  // namespace
}  // namespace dsa98
