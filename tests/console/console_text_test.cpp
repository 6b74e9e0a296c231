// Where text lands on the 80 x 25 screen: wrapping, zones, line ends, scrolling, double-byte cells.
#include "console_fixture.h"
#include "support/case_names.h"
#include "runtime/sjis_literal.h"

namespace dsa98::testing {
namespace {

using TextScreen = ConsoleTest;

TEST_F(TextScreen, TwentyOneFourCharacterWritesFillOneRowAndStartTheNext) {
  // 21 writes of 4 characters make 84. The first 20 fill the 80 columns exactly, and the one that
  // starts with 'u' goes to row 2 and leaves the cursor in column 5.
  for (int k = 0; k < 21; ++k) console.WriteText(std::string(1, 'a' + k) + "bcd", TextEnd::Stay);
  std::string expected;
  for (int k = 0; k < 20; ++k) expected += std::string(1, 'a' + k) + "bcd";
  EXPECT_EQ(Row(1), expected);
  EXPECT_EQ(Row(2), "ubcd");
  EXPECT_EQ(Cursor(), (std::pair{2, 5}));
}

// Column 81 stands for a full row whose wrap is still pending. The move to the next row happens
// only when another character comes, so filling a row does not scroll by itself.
TEST_F(TextScreen, ACharacterInColumn80LeavesTheRowFullWithoutALineEnd) {
  console.MoveCursor(3, 80);
  console.WriteText("X", TextEnd::Stay);
  EXPECT_EQ(Cursor(), (std::pair{3, 81}));
  EXPECT_EQ(Row(4), "");
  console.WriteText("Y", TextEnd::Stay);
  EXPECT_EQ(Row(4), "Y");
  EXPECT_EQ(Cursor(), (std::pair{4, 2}));
}

// The pending wrap and the line end count as one step. Taken separately they would leave the
// cursor on row 3.
TEST_F(TextScreen, LineEndFromAFullRowGoesOneRowDownOnly) {
  console.WriteText(std::string(80, '='), TextEnd::LineEnd);
  EXPECT_EQ(Cursor(), (std::pair{2, 1}));
}

TEST_F(TextScreen, ACarriageReturnInATextEndsTheLine) {
  console.WriteText("one\rtwo\rthree", TextEnd::Stay);
  EXPECT_EQ(Row(1), "one");
  EXPECT_EQ(Row(2), "two");
  EXPECT_EQ(Row(3), "three");
  EXPECT_EQ(Cursor(), (std::pair{3, 6}));
}

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. From column 57 on there is no
// further zone in the row: 71 would leave only 10 columns, so the line ends instead.
struct ZoneCase {
  int fromColumn;
  int row, column;  // where the cursor ends
};

class NextZone : public ConsoleTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(NextZone, EmptyTextMovesToTheNextZoneOrEndsTheLine) {
  console.MoveCursor(5, static_cast<int16_t>(GetParam().fromColumn));
  // With an empty text the cursor movement is all that can be seen, so the row must stay blank.
  console.WriteText("", TextEnd::NextZone);
  EXPECT_EQ(Cursor(), (std::pair{GetParam().row, GetParam().column}));
  EXPECT_EQ(Row(5), "");
}

// The columns on both sides of a zone start are included: 42 goes to 43 but 43 goes on to 57, and
// 56 goes to 57 while 57 ends the line.
INSTANTIATE_TEST_SUITE_P(Columns, NextZone,
                         ::testing::Values(ZoneCase{1, 5, 15}, ZoneCase{7, 5, 15}, ZoneCase{15, 5, 29},
                                           ZoneCase{42, 5, 43}, ZoneCase{43, 5, 57}, ZoneCase{52, 5, 57},
                                           ZoneCase{53, 5, 57}, ZoneCase{56, 5, 57}, ZoneCase{57, 6, 1}, ZoneCase{60, 6, 1},
                                           ZoneCase{80, 6, 1}),
                         [](const auto& info) { return "FromColumn" + NumberName(info.param.fromColumn); });

// The text ends in column 2 and the next zone starts in 15, which makes 12 blanks.
TEST_F(TextScreen, NextZoneAfterATextWritesBlanksUpToTheZone) {
  console.WriteText("ab", TextEnd::NextZone);
  console.WriteText("cd", TextEnd::Stay);
  EXPECT_EQ(Row(1), "ab" + std::string(12, ' ') + "cd");
}

TEST_F(TextScreen, NextZoneFromAFullRowEndsTheLineOnce) {
  console.WriteText(std::string(80, '-'), TextEnd::NextZone);
  EXPECT_EQ(Cursor(), (std::pair{2, 1}));
}

// Row 25 lies outside the scrolled window. It is filled first, and the cursor then goes back to
// row 1 for the numbered rows. The line end after "24" finds no row left in the window, so
// everything moves up by one and "1" is lost.
TEST_F(TextScreen, LineEndOnRow24ScrollsRowsOneTo24AndKeepsRow25) {
  console.MoveCursor(25, 1);
  console.WriteText("bottom", TextEnd::Stay);
  console.MoveCursor(1, 1);
  FillRows(24);
  EXPECT_EQ(Row(1), "2");
  EXPECT_EQ(Row(23), "24");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "bottom");
  EXPECT_EQ(Cursor(), (std::pair{24, 1}));
}

// A line end on row 25 scrolls the window as well, although rows 4 to 24 are blank: "1" disappears
// and "2" becomes row 1. The text on row 25 itself stays.
TEST_F(TextScreen, LineEndOnRow25ScrollsTheWindowAndMovesToRow24) {
  FillRows(3);
  console.MoveCursor(25, 1);
  console.WriteText("status", TextEnd::LineEnd);
  EXPECT_EQ(Row(25), "status");
  EXPECT_EQ(Row(1), "2");
  EXPECT_EQ(Row(2), "3");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Cursor(), (std::pair{24, 1}));
}

// Columns 79 and 80 take "ab"; the wrap then leads back into the window, to row 24.
TEST_F(TextScreen, TextRunningPastRow25ContinuesOnRow24) {
  console.MoveCursor(25, 79);
  console.WriteText("abcd", TextEnd::Stay);
  EXPECT_EQ(screen().RowText(25).substr(78), "ab");
  EXPECT_EQ(Row(24), "cd");
}

// Three characters take six cells. Both halves carry the colour, so the trail cell is checked for
// it too.
TEST_F(TextScreen, DoubleByteCharacterTakesTwoCellsInTheForegroundColour) {
  console.SetForeground(2);
  const Text text = "周波数"_sj;
  console.WriteText(text, TextEnd::Stay);
  EXPECT_EQ(Cursor(), (std::pair{1, 7}));
  EXPECT_EQ(screen().RowText(1).substr(0, 6), text);
  EXPECT_EQ(screen().Cell(1, 1).part, CellPart::Lead);
  EXPECT_EQ(screen().Cell(1, 2).part, CellPart::Trail);
  EXPECT_EQ(screen().Cell(1, 2).colour, 2);
}

// In the first part the row is already full when the double-byte character comes. In the second
// only column 80 is free, so that cell is left blank and both halves go to row 4.
TEST_F(TextScreen, DoubleByteCharacterDoesNotSplitAtColumn80) {
  console.MoveCursor(1, 79);
  console.WriteText("ab"_sj + "波"_sj, TextEnd::Stay);
  EXPECT_EQ(screen().Cell(1, 79).byte, 'a');
  EXPECT_EQ(screen().Cell(1, 80).byte, 'b');
  EXPECT_EQ(screen().Cell(2, 1).part, CellPart::Lead);
  console.MoveCursor(3, 80);
  console.WriteText("波"_sj, TextEnd::Stay);
  EXPECT_EQ(screen().Cell(3, 80), TextCell{});
  EXPECT_EQ(screen().RowText(4).substr(0, 2), "波"_sj);
  EXPECT_EQ(Cursor(), (std::pair{4, 3}));
}

// The two characters cover cells 1-2 and 3-4. The x in cell 2 blanks cell 1, and the y in cell 3
// blanks cell 4, so no half is left that would be read together with a foreign byte.
TEST_F(TextScreen, OverwritingHalfADoubleByteCharacterBlanksTheOtherHalf) {
  console.WriteText("周波"_sj, TextEnd::Stay);
  console.MoveCursor(1, 2);
  console.WriteText("x", TextEnd::Stay);  // over the trail of 周
  console.MoveCursor(1, 3);
  console.WriteText("y", TextEnd::Stay);  // over the lead of 波
  EXPECT_EQ(Row(1), " xy");
  for (int column = 1; column <= 4; ++column) EXPECT_EQ(screen().Cell(1, column).part, CellPart::Single);
}

// One write hits the trail of the first character and the lead of the second, so the cells on both
// sides, 1 and 4, have to be blanked.
TEST_F(TextScreen, DoubleByteCharacterAcrossTwoOthersLeavesNoOrphanHalves) {
  console.WriteText("周波"_sj, TextEnd::Stay);
  console.MoveCursor(1, 2);
  console.WriteText("数"_sj, TextEnd::Stay);
  EXPECT_EQ(screen().Cell(1, 1), TextCell{});
  EXPECT_EQ(screen().RowText(1).substr(1, 2), "数"_sj);
  EXPECT_EQ(screen().Cell(1, 4), TextCell{});
}

// Half-width katakana are single bytes above 7F in Shift-JIS, so a high byte alone must not be
// taken for the lead of a pair.
TEST_F(TextScreen, AHalfWidthKatakanaTakesOneCell) {
  console.WriteText("ｱ･"_sj, TextEnd::Stay);
  EXPECT_EQ(Cursor(), (std::pair{1, 3}));
  EXPECT_EQ(screen().Cell(1, 1).part, CellPart::Single);
}

// A number that is not negative has a blank in the place of its sign, and each number is followed
// by one more: " 123 ", "-2.5 " and " .025 ". No zero is written before the decimal point.
TEST_F(TextScreen, NumbersAreTheirTextsAndOneBlank) {
  console.WriteText("Delay = ", TextEnd::Stay);
  console.WriteNumber(int16_t{123}, TextEnd::Stay);
  console.WriteNumber(-2.5f, TextEnd::Stay);
  console.WriteNumber(0.025f, TextEnd::LineEnd);
  EXPECT_EQ(screen().RowText(1).substr(0, 24), "Delay =  123 -2.5  .025 ");
  EXPECT_EQ(Cursor(), (std::pair{2, 1}));
}

TEST_F(TextScreen, WriteBlanksWritesCountModulo80) {
  struct Case {
    int16_t count;
    int column;
  };
  // 94 leaves 14 blanks and ends in column 15, while 80 leaves none. A negative count writes
  // nothing; it is not wrapped round to 77.
  for (Case c : {Case{14, 15}, Case{0, 1}, Case{-3, 1}, Case{80, 1}, Case{94, 15}}) {
    console.MoveCursor(1, 1);
    console.WriteBlanks(c.count);
    EXPECT_EQ(Cursor(), (std::pair{1, c.column})) << c.count;
  }
}

TEST_F(TextScreen, WriteBlanksOverwritesWhatWasThere) {
  console.WriteText("abcdef", TextEnd::Stay);
  console.MoveCursor(1, 2);
  console.WriteBlanks(3);
  EXPECT_EQ(Row(1), "a   ef");
}

TEST_F(TextScreen, FormattedLineIsTheFieldTextAndALineEnd) {
  // The field ####.## is 7 places wide, so 12.5 is padded to "  12.50". The text around the field
  // is kept, including its last blank.
  console.WriteFormattedLine("Zstep=####.## ", 12.5f);
  EXPECT_EQ(screen().RowText(1).substr(0, 14), "Zstep=  12.50 ");
  EXPECT_EQ(Cursor(), (std::pair{2, 1}));
}

TEST_F(TextScreen, MoveCursorOffTheScreenIsFatalError5) {
  struct Place {
    int16_t row, column;
  };
  // Rows and columns count from 1. Column 81 can be reached by writing a full row, but it is not a
  // place to move to.
  for (Place p : {Place{0, 1}, Place{26, 1}, Place{1, 0}, Place{1, 81}, Place{-1, -1}}) {
    try {
      console.MoveCursor(p.row, p.column);
      ADD_FAILURE() << p.row << "," << p.column;
    } catch (const FatalErrorSignal& error) {
      EXPECT_EQ(error.code, FatalCode::BadArgument);
    }
  }
  console.MoveCursor(25, 80);
  EXPECT_EQ(Cursor(), (std::pair{25, 80}));
}

TEST_F(TextScreen, RowTextIsEightyBytesAndEmptyOutsideTheScreen) {
  // RowText is not trimmed, which is why other tests cut it with substr before they compare.
  EXPECT_EQ(screen().RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen().RowText(0), "");
  EXPECT_EQ(screen().RowText(26), "");
}

}  // namespace
}  // namespace dsa98::testing
