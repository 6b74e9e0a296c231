// The prompted number entry: its scan, the line editor, rejection and the break.
#include <cmath>
#include <cstring>

#include "runtime/conversions.h"
#include "runtime/number_scan.h"
#include "console_fixture.h"
#include "support/case_names.h"
#include "runtime/sjis_literal.h"

namespace dsa98::testing {
namespace {

// Checks the prompted number entry in layers, from the scan of a finished text up to the whole
// prompt. The scan cases decide which texts count as one number, and the prompt cases then show
// that such a text is returned while another is refused and asked for again. Scripted keys go
// through the front end's queue, and PromptNumber reads them, edits its line, echoes it on the
// screen and hands back the value. Most checks therefore look at both the value and the rows left
// behind. The last test breaks off an entry and follows it through the break ending.
struct ScanCase {
  const char* text;
  bool wholeText;
};

class EntryScan : public ::testing::TestWithParam<ScanCase> {};

// The value is TextToNumber's; the scan only adds where the number ends.
TEST_P(EntryScan, FindsWhetherOnlyBlanksFollowTheNumber) {
  const NumberScan scan = ScanNumber(GetParam().text);
  EXPECT_EQ(scan.wholeText, GetParam().wholeText);
  EXPECT_EQ(scan.value, TextToNumber(GetParam().text));
}

// Empty and blank texts count as whole, which is why a bare Enter is accepted later. "1E" is not
// whole although "1e+" is. "1E39" is whole too, since the range is not the scan's concern; the
// prompt refuses it in a separate step.
INSTANTIATE_TEST_SUITE_P(
    Texts, EntryScan,
    ::testing::Values(ScanCase{"", true}, ScanCase{"   ", true}, ScanCase{"12", true}, ScanCase{" -3 ", true},
                      ScanCase{"1 2 . 5", true}, ScanCase{"1.5E3", true}, ScanCase{"1 E 3", true},
                      ScanCase{"1e+", true}, ScanCase{"1D-2", true}, ScanCase{".5", true}, ScanCase{"+7", true},
                      ScanCase{"-", true}, ScanCase{"&H1F", true}, ScanCase{"&17", true}, ScanCase{"1E39", true},
                      ScanCase{"1E", false}, ScanCase{"1E3E", false}, ScanCase{"500,100", false},
                      ScanCase{"12,", false}, ScanCase{"12A", false}, ScanCase{"ABC", false},
                      ScanCase{"1.2.3", false}, ScanCase{"&H1G", false}, ScanCase{"- -3", false},
                      ScanCase{"E5", false}, ScanCase{",", false}),
    [](const auto& info) { return TextName(info.param.text); });

TEST(EntryScanValue, MatchesTextToNumberOnThePrefixThatIsTheNumber) {
  for (const char* text : {"12A", "1.2.3", "1E3E", "500,100", " 7 x"}) {
    const std::string t = text;
    // Shortens the text from its end until the scan accepts it, which gives the longest numeric
    // prefix: "1E3E" stops at "1E3", not at "1". The loop ends at the latest with the empty text,
    // which is whole.
    std::size_t cut = t.size();
    while (cut > 0 && !ScanNumber(t.substr(0, cut)).wholeText) --cut;
    EXPECT_EQ(TextToNumber(t.substr(0, cut)), TextToNumber(t)) << text;
  }
}

class Prompt : public ConsoleTest {
 protected:
  // All lines have to be queued before the call, because PromptNumber takes its keys from them
  // while it runs. A refused entry uses up one line and needs another one behind it.
  float Enter(std::vector<std::vector<Key>> lines, const Text& prompt = "Center MHz ") {
    for (auto& line : lines) frontEnd.lines.push_back(std::move(line));
    return console.PromptNumber(prompt);
  }
};

struct EntryCase {
  const char* entry;
  float value;
};

// Prompt already brings the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PromptAccepts : public Prompt, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PromptAccepts, ReturnsTheValueAndEndsTheLine) {
  EXPECT_EQ(Enter({Typed(GetParam().entry)}), GetParam().value);
  // "Center MHz " is 11 characters and "? " adds 2, so the entry starts after 13. RowText keeps
  // the trailing blanks, so an entry such as " 7 " is compared in full, over 16 characters.
  EXPECT_EQ(screen().RowText(1).substr(0, 13 + std::strlen(GetParam().entry)), std::string("Center MHz ? ") + GetParam().entry);
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Cursor(), (std::pair{2, 1}));
}

INSTANTIATE_TEST_SUITE_P(Entries, PromptAccepts,
                         ::testing::Values(EntryCase{"", 0.0f}, EntryCase{"   ", 0.0f}, EntryCase{"1 2.5", 12.5f},
                                           EntryCase{"1 2 . 5", 12.5f}, EntryCase{"1.5E3", 1500.0f},
                                           EntryCase{"-3", -3.0f}, EntryCase{"100.025", 100.025f},
                                           EntryCase{"5000", 5000.0f}, EntryCase{" 7 ", 7.0f}),
                         [](const auto& info) { return TextName(info.param.entry); });

TEST_F(Prompt, ShowsThePromptAQuestionMarkAndABlank) {
  // The first turn brings no key at all, so the prompt has to wait a second time before the "1"
  // arrives. That is why at least two presents are expected below.
  frontEnd.lines.push_back({});
  frontEnd.lines.push_back(Typed("1"));
  console.MoveCursor(2, 1);
  EXPECT_EQ(console.PromptNumber("Span   MHz "), 1.0f);
  EXPECT_EQ(screen().RowText(2).substr(0, 14), "Span   MHz ? 1");
  EXPECT_GE(frontEnd.presents, 2);  // shown while it waited
}

class PromptRejects : public Prompt, public ::testing::WithParamInterface<const char*> {};

// The result 7 also shows that nothing of the refused entry is used, not even the 500 of
// "500,100". Enter leaves the cursor on row 2, which stays blank; the notice takes row 3 and the
// new prompt row 4.
TEST_P(PromptRejects, WritesTheNoticeOnItsOwnRowAndAsksAgain) {
  EXPECT_EQ(Enter({Typed(GetParam()), Typed("7")}), 7.0f);
  EXPECT_EQ(Row(1), std::string("Center MHz ? ") + GetParam());
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "再入力してください"_sj);
  EXPECT_EQ(Row(4), "Center MHz ? 7");
  EXPECT_EQ(Cursor(), (std::pair{5, 1}));
}

// Each of these is also a case with wholeText false in the scan table above.
INSTANTIATE_TEST_SUITE_P(Entries, PromptRejects, ::testing::Values("500,100", "12A", "1E", "1.2.3", "ABC"),
                         [](const auto& info) { return TextName(info.param); });

// The largest single value is about 3.4028E38, so 3.4E38 just fits while 1E39 is refused with
// either sign. One refusal takes four rows: the entry, the overflow message, a blank row and the
// notice. The second prompt is therefore on row 5 and the third on row 9.
TEST_F(Prompt, AValueBeyondTheSingleRangeWritesTheOverflowMessageFirst) {
  EXPECT_EQ(Enter({Typed("1E39"), Typed("-1E39"), Typed("3.4E38")}), 3.4e38f);
  EXPECT_EQ(Row(1), "Center MHz ? 1E39");
  EXPECT_EQ(Row(2), "計算結果がオーバーフローしました(ERR=6)"_sj);
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), "再入力してください"_sj);
  EXPECT_EQ(Row(5), "Center MHz ? -1E39");
  EXPECT_EQ(Row(6), "計算結果がオーバーフローしました(ERR=6)"_sj);
  EXPECT_EQ(Row(9), "Center MHz ? 3.4E38");
}

// The keys come without the closing Enter, which the test adds. The shown text is what must be
// left after the prompt once all edits are done.
struct EditCase {
  std::vector<Key> keys;
  const char* shown;
  float value;
};

class LineEditing : public Prompt, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditing, EditsAtTheEditPositionAndEchoesTheLine) {
  std::vector<Key> keys = GetParam().keys;
  keys.push_back(Key::Editing(Key::Kind::Enter));
  EXPECT_EQ(Enter({keys}), GetParam().value);
  EXPECT_EQ(Row(1), std::string("Center MHz ? ") + GetParam().shown);
}

const Key kBs = Key::Editing(Key::Kind::Backspace);
const Key kDel = Key::Editing(Key::Kind::Delete);
const Key kLeft = Key::Editing(Key::Kind::Left);
const Key kRight = Key::Editing(Key::Kind::Right);
Key C(char c) { return Key::Character(std::string(1, c)); }

// The keys one after the other: characters as TextName spells them, the editing keys by name.
std::string KeysName(const std::vector<Key>& keys) {
  // gtest needs a different name for each case. The shown text would not do, because two cases end
  // as "2"; the key sequences differ.
  std::string name;
  for (const Key& key : keys) {
    switch (key.kind) {
      case Key::Kind::Character: name += TextName(key.bytes); break;
      case Key::Kind::Enter: name += "Enter"; break;
      case Key::Kind::Backspace: name += "Bs"; break;
      case Key::Kind::Delete: name += "Del"; break;
      case Key::Kind::Left: name += "Left"; break;
      case Key::Kind::Right: name += "Right"; break;
    }
  }
  return name;
}

// Typing inserts: after 1, 3 and Left, the 2 goes between them and gives 123. Backspace and Left
// at the start, and Right and Delete at the end, change nothing. A character key with the byte 08
// acts as Backspace, while the byte 01 is dropped. Left passes a double-byte character in one
// step, so two of them from behind "あ2" reach the start and Delete removes both bytes.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(EditCase{{C('1'), C('3'), kLeft, C('2')}, "123", 123.0f},
                      EditCase{{C('1'), C('2'), C('5'), kBs, kBs, C('3')}, "13", 13.0f},
                      EditCase{{C('1'), C('2'), C('3'), C('4'), C('5'), kBs, kBs, kBs}, "12", 12.0f},
                      EditCase{{C('1'), C('2'), kLeft, kLeft, kDel}, "2", 2.0f},
                      EditCase{{C('9'), kRight, kDel, C('8')}, "98", 98.0f},
                      EditCase{{kBs, kLeft, C('4'), kLeft, kLeft, C('-')}, "-4", -4.0f},
                      EditCase{{C('1'), C('2'), kLeft, kLeft, kRight, C('.')}, "1.2", 1.2f},
                      EditCase{{C('5'), Key::Character("\x08"), C('6')}, "6", 6.0f},
                      EditCase{{C('5'), Key::Character("\x01"), C('6')}, "56", 56.0f},
                      // A double-byte character rubbed out leaves neither of its halves.
                      EditCase{{C('1'), Key::Character("あ"_sj), kBs}, "1", 1.0f},
                      EditCase{{Key::Character("あ"_sj), C('2'), kLeft, kLeft, kDel}, "2", 2.0f}),
    [](const auto& info) { return KeysName(info.param.keys); });

TEST_F(Prompt, TheLineHoldsAtMost255Characters) {
  // 300 characters with the 1 in place 255, so the value tells where the line was cut: one
  // character fewer would give 0, one more 19.
  std::string typed = std::string(254, '0') + "1" + std::string(45, '9');
  EXPECT_EQ(Enter({Typed(typed)}), 1.0f);
  // 13 + 255 characters: rows 1-3 full, 28 characters on row 4, then the line end.
  EXPECT_EQ(Row(4), std::string(27, '0') + "1");
  EXPECT_EQ(Cursor(), (std::pair{5, 1}));
}

TEST_F(Prompt, ALongEntryThatScrollsTheWindowIsEchoedInPlace) {
  console.MoveCursor(24, 1);
  // Neighbouring digits differ (0.34567...), so deleting the wrong one would show in the echo.
  std::string typed = "0.";
  while (typed.size() < 70) typed += static_cast<char>('1' + typed.size() % 9);
  std::vector<Key> keys = Typed(typed, false);
  // From the end of 70 characters, 66 steps left reach offset 4, so Delete takes the fifth
  // character, the 5. The echo shrinks from 83 to 82 characters, 80 on one row and 2 on the next.
  for (int k = 0; k < 66; ++k) keys.push_back(kLeft);
  keys.push_back(kDel);
  keys.push_back(Key::Editing(Key::Kind::Enter));
  Enter({keys});
  const std::string expected = typed.substr(0, 4) + typed.substr(5);
  const std::string shown = "Center MHz ? " + expected;
  // The entry began on row 24. Running past column 80 scrolled it up one row and the line end
  // scrolled it once more, so it is found on rows 22 and 23.
  EXPECT_EQ(Row(22), shown.substr(0, 80));
  EXPECT_EQ(Row(23), shown.substr(80));
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Cursor(), (std::pair{24, 1}));
}

TEST(PromptBreak, ABreakWhileEditingWritesBreakOnceAndEndsWithTheKeyWait) {
  KeyBuffer keys;
  ScriptedOperator frontEnd{keys};
  InstantClock clock;
  Console console{keys, frontEnd, clock};
  // One step for each wait: two characters, then the break in the middle of the entry, then the
  // key that ends the wait in ShowBreakEnding.
  frontEnd.steps = {ScriptedOperator::Types({Key::Character("1"), Key::Character("2")}), ScriptedOperator::Breaks(),
                    ScriptedOperator::Types({Key::Character("q")})};
  EXPECT_THROW(console.PromptNumber("Center MHz "), BreakSignal);
  EXPECT_EQ(console.screen().RowText(1).substr(0, 22), "Center MHz ? 12*Break*");
  console.ShowBreakEnding();
  // The blank after "*Break*" shows that the ending does not write the word a second time.
  EXPECT_EQ(console.screen().RowText(1).substr(0, 23), "Center MHz ? 12*Break* ");
  EXPECT_EQ(console.screen().RowText(2).substr(0, 24), "何かキーを押してください"_sj);
  EXPECT_EQ(console.screen().cursorRow, 3);
  EXPECT_EQ(console.screen().cursorColumn, 1);
  EXPECT_TRUE(frontEnd.steps.empty());
  // The ending also withdraws the break request; left standing, it would throw again at the next
  // key read.
  EXPECT_FALSE(keys.stop().Requested());
}

}  // namespace
}  // namespace dsa98::testing
