// Key reads that never wait, the operator's turns and the waits for keys.
#include "console_fixture.h"
#include "runtime/sjis_literal.h"

namespace dsa98::testing {
namespace {

using Keyboard = ConsoleTest;

TEST_F(Keyboard, ReadKeyNoWaitWithNoKeyReturnsTheEmptyText) {
  EXPECT_EQ(console.ReadKeyNoWait(), "");
  EXPECT_EQ(frontEnd.presents, 0);
}

TEST_F(Keyboard, ReadKeyNoWaitGivesTheOldestKeyAsItsBytesAndEchoesNothing) {
  keys.Push(Char('u'));
  keys.Push(Key::Character("波"_sj));
  keys.Push(Char('7'));
  EXPECT_EQ(console.ReadKeyNoWait(), "u");
  EXPECT_EQ(console.ReadKeyNoWait(), "波"_sj);
  EXPECT_EQ(console.ReadKeyNoWait(), "7");
  EXPECT_EQ(console.ReadKeyNoWait(), "");
  EXPECT_EQ(Row(1), "");
}

TEST_F(Keyboard, EditingKeysGiveTheirPc98Codes) {
  using K = Key::Kind;
  const std::pair<K, Text> cases[] = {
      {K::Enter, "\x0D"}, {K::Backspace, "\x08"}, {K::Delete, "\x7F"}, {K::Left, "\x1D"}, {K::Right, "\x1C"}};
  for (const auto& [kind, code] : cases) {
    keys.Push(Key::Editing(kind));
    EXPECT_EQ(console.ReadKeyNoWait(), code);
  }
}

TEST_F(Keyboard, ABreakIsFoundBeforeTheKeyRead) {
  keys.Push(Char('a'));
  keys.RequestBreak();
  EXPECT_THROW(console.ReadKeyNoWait(), BreakSignal);
  EXPECT_THROW(console.CheckBreak(), BreakSignal);
  keys.ClearBreak();
  EXPECT_NO_THROW(console.CheckBreak());
}

TEST_F(Keyboard, OperatorTurnStartsTheTurnThenShowsTheScreen) {
  frontEnd.onTurn = [this](Turn, KeyBuffer& buffer) {
    EXPECT_EQ(frontEnd.presents, 0);
    buffer.Push(Char('9'));
  };
  console.OperatorTurn(Turn::KeyPoll);
  EXPECT_EQ(frontEnd.turns, std::vector<Turn>{Turn::KeyPoll});
  EXPECT_EQ(frontEnd.presents, 1);
  EXPECT_EQ(console.ReadKeyNoWait(), "9");
}

TEST_F(Keyboard, AwaitKeysOnTheVirtualClockAsksTheFrontEndOnce) {
  frontEnd.lines.push_back({Char('R')});
  console.AwaitKeys(Turn::Pause);
  EXPECT_EQ(frontEnd.presents, 1);
  EXPECT_EQ(console.ReadKeyNoWait(), "R");
  EXPECT_THROW(console.AwaitKeys(Turn::Pause), ScriptExhausted);
}

// A front end that lets keys arrive on their own, with a clock that says it is real.
class LiveOperator : public Operator {
 public:
  explicit LiveOperator(KeyBuffer& keys) : keys_(keys) {}
  void BeginTurn(Turn) override {}
  void AwaitKeys(Turn) override {
    ++waits;
    keys_.Push(Key::Character("x"));  // the key is there before the console blocks
  }
  void Present(const Screen&) override { ++presents; }
  int waits = 0;
  int presents = 0;

 private:
  KeyBuffer& keys_;
};

class RealInstantClock : public InstantClock {
 public:
  bool IsReal() const override { return true; }
};

TEST(KeyboardOnRealClock, AwaitKeysReturnsOnceAKeyIsThere) {
  KeyBuffer keys;
  keys.Push(Key::Character("k"));
  LiveOperator frontEnd{keys};
  RealInstantClock clock;
  Console console{keys, frontEnd, clock};
  console.AwaitKeys(Turn::Pause);  // a key is waiting: WaitForKey returns at once
  EXPECT_EQ(frontEnd.waits, 1);
  EXPECT_EQ(frontEnd.presents, 1);
  EXPECT_EQ(console.ReadKeyNoWait(), "k");
}

TEST(KeyboardOnRealClock, TheBreakEndingTakesTheKeyOfALiveFrontEnd) {
  KeyBuffer keys;
  LiveOperator frontEnd{keys};
  RealInstantClock clock;
  Console console{keys, frontEnd, clock};
  keys.RequestBreak();  // not yet answered: the ending takes its own key
  console.ShowBreakEnding();
  EXPECT_EQ(frontEnd.waits, 1);
  EXPECT_TRUE(keys.Empty());
  EXPECT_FALSE(keys.stop().Requested());
}

TEST(ShowingTheScreen, OnTheRealClockALongRunOfDrawingIsShownEvery16Milliseconds) {
  KeyBuffer keys;
  LiveOperator frontEnd{keys};
  RealInstantClock clock;  // 25 us per pass
  Console console{keys, frontEnd, clock};
  console.DrawLine(1, 1, 1, 9, 7, LineKind::Segment);
  EXPECT_EQ(frontEnd.presents, 0);
  clock.passes = 640;  // 16 ms later
  console.DrawLine(2, 1, 2, 9, 7, LineKind::Segment);
  EXPECT_EQ(frontEnd.presents, 1);
  console.SetPixel(3, 3, 7);
  console.WriteText("x", TextEnd::Stay);
  EXPECT_EQ(frontEnd.presents, 1);
  clock.passes = 1280;
  console.ClearScreen();  // shown before the clear, never after it
  EXPECT_EQ(frontEnd.presents, 2);
}

TEST_F(Keyboard, OnTheVirtualClockDrawingIsNeverShownBetweenTurns) {
  clock.passes = 1'000'000;
  console.ClearScreen();
  console.DrawLine(1, 1, 1, 9, 7, LineKind::Segment);
  console.WriteText("x", TextEnd::LineEnd);
  EXPECT_EQ(frontEnd.presents, 0);
}

// The last text before a long acquisition (no console operation for seconds) is shown from the
// delays between the samples once 16 ms have passed, not at the end of the acquisition.
TEST(ShowingTheScreen, OnTheRealClockAChangeIsShownBetweenOperationsOnceDue) {
  KeyBuffer keys;
  LiveOperator frontEnd{keys};
  RealInstantClock clock;
  Console console{keys, frontEnd, clock};
  console.Present();
  EXPECT_EQ(frontEnd.presents, 1);
  console.WriteText("Now loading", TextEnd::LineEnd);
  console.ShowChangesIfDue();
  EXPECT_EQ(frontEnd.presents, 1);  // not due yet
  clock.passes = 640;  // 16 ms later, still no operation
  console.ShowChangesIfDue();
  EXPECT_EQ(frontEnd.presents, 2);
  clock.passes = 100'000;
  console.ShowChangesIfDue();  // nothing changed since: nothing to show
  EXPECT_EQ(frontEnd.presents, 2);
}

}  // namespace
}  // namespace dsa98::testing
