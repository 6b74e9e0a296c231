// Parameter entry: the rows it writes, the values it takes, the entries it turns away.
#include "control/parameter_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_rig.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {
namespace {

using testing::ProgramRig;

// What the operator types at one prompt: the characters, then Enter.
std::vector<Key> Entry(const std::string& typed) {
  // Each queued element answers one prompt, so a test must queue as many entries as
  // EnterParameters will ask for. The text is split byte by byte into one key each, which suits
  // single-byte characters only.
  std::vector<Key> keys;
  for (char c : typed) keys.push_back(Key::Character(std::string(1, c)));
  keys.push_back(Key::Editing(Key::Kind::Enter));
  return keys;
}

// Pads to the full 80 columns, so a comparison also proves that nothing stale is left to the
// right: "Delay =  123 " has 13 characters and gets 67 blanks. A text over 80 characters would
// wrap the unsigned subtraction.
std::string Row(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

class EnterParametersTest : public ::testing::Test {
 protected:
  void Type(std::initializer_list<std::string> entries) {
    for (const std::string& e : entries) rig.frontEnd.lines.push_back(Entry(e));
  }
  std::string RowText(int row) const { return rig.console.screen().RowText(row); }
  ProgramRig rig;
  // A reference into the rig, so rig has to be declared above it. Assigning a fresh SweepSettings
  // through it resets the very settings that EnterParameters is given.
  SweepSettings& s = rig.program.state.sweep;
};

TEST_F(EnterParametersTest, DelayRowThenBothPrompts) {
  s.delayCount = 123;
  Type({"500", "100"});
  EnterParameters(rig.console, rig.program.state.sweep);
  EXPECT_EQ(RowText(1), Row("Delay =  123 "));
  EXPECT_EQ(RowText(2), Row("Center MHz ? 500"));
  EXPECT_EQ(RowText(3), Row("Span   MHz ? 100"));
  EXPECT_EQ(RowText(4), Row(""));
  EXPECT_EQ(s.centerMHz, 500.0f);
  EXPECT_EQ(s.spanRequestMHz, 100.0f);
  EXPECT_EQ(s.band, 0);
  EXPECT_EQ(s.ifOffsetMHz, 1400.0f);
  // The Enter that ends the span entry on row 3 leaves the cursor at the start of row 4.
  EXPECT_EQ(rig.console.screen().cursorRow, 4);
  EXPECT_EQ(rig.console.screen().cursorColumn, 1);
  EXPECT_TRUE(rig.frontEnd.lines.empty());
}

TEST_F(EnterParametersTest, ValuesAndBand) {
  struct Case {
    std::string center, span;
    float centerMHz, spanRequestMHz;
    int16_t band;
    float ifOffsetMHz;
  };
  // An empty entry counts as zero, and a blank inside a number is dropped, so "1 2.5" gives 12.5.
  // The band changes at 1000: 999.99 still gets band 0 and 1400, while 1000 gets band 1 and 480.
  const Case cases[] = {
      {"", "", 0.0f, 0.0f, 0, 1400.0f},
      {"999.99", "10", 999.99f, 10.0f, 0, 1400.0f},  // band of the centre as entered, before the grid
      {"1000", "5000", 1000.0f, 5000.0f, 1, 480.0f},
      {"1.5E3", "1 2.5", 1500.0f, 12.5f, 1, 480.0f},
      {"-20", "0", -20.0f, 0.0f, 0, 1400.0f},  // a negative centre is taken as it is
  };
  for (const Case& c : cases) {
    s = SweepSettings{};
    // A value that no case enters, so the empty span entry passes only if zero is really stored.
    s.spanRequestMHz = 77.0f;
    Type({c.center, c.span});
    EnterParameters(rig.console, rig.program.state.sweep);
    EXPECT_EQ(s.centerMHz, c.centerMHz) << c.center;
    EXPECT_EQ(s.spanRequestMHz, c.spanRequestMHz) << c.span;
    EXPECT_EQ(s.band, c.band) << c.center;
    EXPECT_EQ(s.ifOffsetMHz, c.ifOffsetMHz) << c.center;
  }
}

TEST_F(EnterParametersTest, TwoValuesAtTheCenterPromptAreAskedAgain) {
  Type({"500,100", "500", "100"});
  EnterParameters(rig.console, rig.program.state.sweep);
  EXPECT_EQ(RowText(2), Row("Center MHz ? 500,100"));
  EXPECT_EQ(RowText(3), Row(""));
  // The message is nine double-byte characters, 18 columns wide, and the 62 blanks fill the row to
  // 80.
  EXPECT_EQ(RowText(4), "再入力してください"_sj + std::string(62, ' '));
  EXPECT_EQ(RowText(5), Row("Center MHz ? 500"));
  EXPECT_EQ(RowText(6), Row("Span   MHz ? 100"));
  EXPECT_EQ(s.centerMHz, 500.0f);
  EXPECT_EQ(s.spanRequestMHz, 100.0f);
}

// A negative span is turned away with the same rows as an entry that is not a number.
TEST_F(EnterParametersTest, NegativeSpanIsAskedAgain) {
  // Each refusal moves the prompt down three rows: the entry, a blank row, the message, then the
  // prompt again. The span is therefore asked on rows 3, 6 and 9, and the accepted centre is not
  // asked again. The -0.5 shows that a small negative fraction is refused too.
  Type({"500", "-100", "-0.5", "100"});
  EnterParameters(rig.console, rig.program.state.sweep);
  EXPECT_EQ(RowText(3), Row("Span   MHz ? -100"));
  EXPECT_EQ(RowText(4), Row(""));
  EXPECT_EQ(RowText(5), "再入力してください"_sj + std::string(62, ' '));
  EXPECT_EQ(RowText(6), Row("Span   MHz ? -0.5"));
  EXPECT_EQ(RowText(7), Row(""));
  EXPECT_EQ(RowText(8), "再入力してください"_sj + std::string(62, ' '));
  EXPECT_EQ(RowText(9), Row("Span   MHz ? 100"));
  EXPECT_EQ(s.spanRequestMHz, 100.0f);
  EXPECT_TRUE(rig.frontEnd.lines.empty());
}

// A centre the planning cannot hold would end the run at its first sweep with the overflow
// error; it is asked again with the rows of a bad entry.
TEST_F(EnterParametersTest, ACenterThatCannotBePlannedIsAskedAgain) {
  // 31968 is still below the 16-bit maximum of 32767, so the refusal begins before that bound. A
  // negative sign alone is no reason, as -20 is accepted above.
  for (const char* center : {"32767", "40000", "1E30", "-33000", "31968"}) {
    ProgramRig bad;
    for (const char* e : {center, "500", "100"}) bad.frontEnd.lines.push_back(Entry(e));
    EnterParameters(bad.console, bad.program.state.sweep);
    ProgramRig other;
    for (const char* e : {"1x", "500", "100"}) other.frontEnd.lines.push_back(Entry(e));
    EnterParameters(other.console, other.program.state.sweep);
    // Row 2 is left out because it echoes the differing first entries. Rows 3 to 6 hold the blank
    // row, the message and the two prompts answered with 500 and 100.
    for (int row = 3; row <= 6; ++row)
      EXPECT_EQ(bad.console.screen().RowText(row), other.console.screen().RowText(row)) << center << " row " << row;
    EXPECT_EQ(bad.program.state.sweep.centerMHz, 500.0f) << center;
  }
}

TEST_F(EnterParametersTest, NegativeSpanRowsMatchABadEntry) {
  Type({"500", "-100", "100"});
  EnterParameters(rig.console, rig.program.state.sweep);
  const Screen negative = rig.console.screen();

  ProgramRig other;
  for (const char* e : {"500", "1x", "100"}) other.frontEnd.lines.push_back(Entry(e));
  EnterParameters(other.console, other.program.state.sweep);
  // Row 3 shows the refused text itself, "-100" against "1x", so the comparison starts below it.
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(negative.RowText(row), other.console.screen().RowText(row)) << row;
}

TEST_F(EnterParametersTest, BlanksRowsOneToSixFirst) {
  // Filling two rows more than the entry blanks makes both errors visible: an X left in rows 4 to
  // 6, or a row 7 that was wiped as well.
  for (int row = 1; row <= 8; ++row) {
    rig.console.MoveCursor(static_cast<int16_t>(row), 1);
    rig.console.WriteText(std::string(80, 'X'), TextEnd::Stay);
  }
  // Any colour other than 7 will do here; it proves that the entry sets the foreground itself.
  rig.console.SetForeground(2);
  Type({"1", "2"});
  EnterParameters(rig.console, rig.program.state.sweep);
  EXPECT_EQ(RowText(1), Row("Delay =  0 "));
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(RowText(row), Row("")) << row;
  EXPECT_EQ(RowText(7), std::string(80, 'X'));
  EXPECT_EQ(rig.console.screen().foreground, 7);
  EXPECT_EQ(rig.console.screen().Cell(1, 1).colour, 7);
}

}  // namespace
}  // namespace dsa98
