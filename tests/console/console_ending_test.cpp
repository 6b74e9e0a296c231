// The fatal error report, the break ending and EndProgram.
#include <csignal>

#include "console_fixture.h"
#include "runtime/sjis_literal.h"

namespace dsa98::testing {
namespace {

// A clock whose pause can be watched: it records each pause and runs what the test sets.
class PausingClock : public InstantClock {
 public:
  // Returns at once, so the half-second pause costs the tests no time. The duration is recorded
  // before the callback runs.
  void Wait(double seconds) override {
    pauses.push_back(seconds);
    if (duringPause) duringPause();
  }
  std::vector<double> pauses;
  // Empty unless a test sets it; calling an empty std::function would throw, hence the check in
  // Wait.
  std::function<void()> duringPause;
};

// The members are built in the order they are declared, so the three that the console's
// constructor takes must stand above it.
class Ending : public ::testing::Test {
 protected:
  KeyBuffer keys;
  ScriptedOperator frontEnd{keys};
  PausingClock clock;
  Console console{keys, frontEnd, clock};

  std::string Row(int row) const {
    std::string text = console.screen().RowText(row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
};

TEST_F(Ending, FatalReportRowsFromAClearedScreen) {
  console.ClearScreen();
  frontEnd.steps = {ScriptedOperator::Types({Key::Character("z")})};
  // The address is one 32-bit number: the upper half is printed before the colon and the lower
  // half after it.
  console.ShowFatalReport(FatalCode::FileNotFound, 0x1234ABCD);
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "ファイルが見つかりません(ERR=53)"_sj);
  EXPECT_EQ(Row(3), "line=[No line number]  module=KESTR98E at address 1234:ABCD");
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "何かキーを押してください"_sj);
  EXPECT_EQ(Row(6), "");  // the key is not echoed
  EXPECT_EQ(console.screen().cursorRow, 6);
  EXPECT_EQ(console.screen().cursorColumn, 1);
  EXPECT_EQ(clock.pauses, std::vector<double>{0.5});
  EXPECT_EQ(frontEnd.waits, std::vector<Turn>{Turn::KeyWait});
  EXPECT_TRUE(keys.Empty());
}

TEST_F(Ending, FatalReportStartsWithALineEndWhereverTheCursorIs) {
  console.WriteText("Span   MHz ? ", TextEnd::Stay);
  frontEnd.steps = {ScriptedOperator::Types({Key::Character("z")})};
  // The cast gives a code that gets the undefined-error text, and the small address shows that
  // both halves are padded to four digits.
  console.ShowFatalReport(static_cast<FatalCode>(200), 0x00000010);
  EXPECT_EQ(Row(1), "Span   MHz ?");
  EXPECT_EQ(Row(2), "未定義のエラーが発生しました(ERR=?\?)"_sj);
  EXPECT_EQ(Row(3), "line=[No line number]  module=KESTR98E at address 0000:0010");
}

TEST_F(Ending, KeysTypedBeforeAndDuringThePauseAreDiscarded) {
  keys.Push(Key::Character("a"));
  clock.duringPause = [this] {
    EXPECT_EQ(frontEnd.presents, 1);  // the notice is shown before the pause
    keys.Push(Key::Character("b"));
    keys.RequestBreak();
  };
  // The first wait brings nothing, so the report has to wait again. The second brings two keys, of
  // which "c" ends the wait and "d" stays in the buffer.
  frontEnd.steps = {ScriptedOperator::Types({}), ScriptedOperator::Types({Key::Character("c"), Key::Character("d")})};
  console.ShowFatalReport(FatalCode::Overflow, 0);
  EXPECT_EQ(frontEnd.waits.size(), 2u);  // an empty turn is no key
  EXPECT_FALSE(keys.stop().Requested());
  EXPECT_EQ(console.ReadKeyNoWait(), "d");  // only the one key was taken
}

TEST_F(Ending, ACtrlCInTheKeyWaitCountsAsTheKey) {
  frontEnd.steps = {ScriptedOperator::Breaks()};
  console.ShowFatalReport(FatalCode::DivisionByZero, 0);
  EXPECT_FALSE(keys.stop().Requested());
  // The step was used up, so the break came in during the key wait and the report still returned
  // without throwing.
  EXPECT_TRUE(frontEnd.steps.empty());
}

TEST_F(Ending, AKeyWaitWithNoKeyToComeEndsWithScriptExhausted) {
  EXPECT_THROW(console.ShowFatalReport(FatalCode::BadArgument, 0), ScriptExhausted);
}

TEST_F(Ending, BreakEndingWritesBreakAtTheCursorThenTheKeyWait) {
  // Column 5 leaves four blanks in front. The 11 letters fill columns 5 to 15, so *Break* starts
  // at column 16.
  console.MoveCursor(3, 5);
  console.WriteText("Now loading", TextEnd::Stay);
  // This key and the break request are both pending before the ending starts; neither may count as
  // the key that it waits for.
  keys.Push(Key::Character("x"));
  keys.RequestBreak();
  frontEnd.steps = {ScriptedOperator::Types({Key::Character("y")})};
  console.ShowBreakEnding();
  EXPECT_EQ(Row(3), "    Now loading*Break*");
  EXPECT_EQ(Row(4), "何かキーを押してください"_sj);
  EXPECT_EQ(console.screen().cursorRow, 5);
  EXPECT_EQ(clock.pauses, std::vector<double>{0.5});
  EXPECT_TRUE(keys.Empty());
  EXPECT_FALSE(keys.stop().Requested());
}

// SIGTERM or SIGHUP: the report stands as it is, without the notice, the pause or the key wait,
// and no wait can clear the request away.
TEST_F(Ending, ATerminationEndsTheReportWithoutTheKeyWait) {
  keys.RequestTerminationFromSignal(SIGTERM);
  console.ShowFatalReport(FatalCode::FileNotFound, 0);
  EXPECT_EQ(Row(2), "ファイルが見つかりません(ERR=53)"_sj);
  EXPECT_EQ(Row(5), "");
  EXPECT_TRUE(clock.pauses.empty());
  EXPECT_TRUE(frontEnd.waits.empty());
  // Clearing takes back a Ctrl+C but not a termination, so the stop request and its signal number
  // must both survive this call.
  keys.ClearBreak();
  EXPECT_TRUE(keys.stop().Requested());
  EXPECT_EQ(keys.TerminationSignal(), SIGTERM);
}

TEST_F(Ending, ATerminationAtAPromptWritesNoBreak) {
  keys.RequestTerminationFromSignal(SIGHUP);
  // The prompt text is already on the row when the wait is broken off, so only the missing *Break*
  // tells this from a Ctrl+C.
  EXPECT_THROW(console.PromptNumber("Center MHz "), BreakSignal);
  EXPECT_EQ(Row(1), "Center MHz ?");
}

TEST_F(Ending, EndProgramThrowsItsStatus) {
  try {
    console.EndProgram(kExitCorrectionFile);
    FAIL();
  } catch (const ProgramEndSignal& end) {
    EXPECT_EQ(end.status, kExitCorrectionFile);
  }
  try {
    // Without an argument the status is that of a normal end.
    console.EndProgram();
    FAIL();
  } catch (const ProgramEndSignal& end) {
    EXPECT_EQ(end.status, kExitNormal);
  }
}

}  // namespace
}  // namespace dsa98::testing
