// The SCPI clients' hands: what each request types at which of the analyzer's turns, when its
// ticket is done, and how a refused entry leaves the analyzer as it was.
#include "platform/frontend/scpi/scpi_operator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/screen.h"
#include "host/host_layer.h"
#include "platform/clock/virtual_clock.h"

namespace dsa98 {
namespace {

using scpi::TicketState;

// A front end with no keys of its own: a key script used up.
class NoKeys : public Operator {
 public:
  void BeginTurn(Turn) override {}
  // Tests with nothing to type expect AwaitKeys on the ScpiOperator around this one to return
  // normally, so this exception must not come through it.
  void AwaitKeys(Turn) override { throw ScriptExhausted("used up"); }
  void Present(const Screen&) override {}
};

// A front end that types one line at every key poll, as a key script does.
class TypesAtPoll : public NoKeys {
 public:
  // Keeps a reference to the buffer, which must therefore outlive this object.
  TypesAtPoll(KeyBuffer& keys, std::string line) : keys_(keys), line_(std::move(line)) {}
  void BeginTurn(Turn turn) override {
    if (turn == Turn::KeyPoll)
      for (char c : line_) keys_.Push(Key::Character(Text(1, c)));
  }

 private:
  KeyBuffer& keys_;
  std::string line_;
};

// Plays the analyzer's side by hand: each helper gives hands_ one turn, then empties the key
// buffer and returns what was typed. A test is thus a list of turns in order, and the ticket
// states are read between them.
class ScpiHands : public ::testing::Test {
 protected:
  // The keys in the buffer as text, Enter as "\n"; the buffer is emptied.
  std::string Typed() {
    std::string text;
    while (std::optional<Key> key = keys_.Pop()) text += key->kind == Key::Kind::Enter ? std::string("\n") : key->bytes;
    return text;
  }
  // The prompt the analyzer shows, with the cursor after it.
  void ShowPrompt(const std::string& prompt) {
    // Starting from a new screen leaves nothing of a longer earlier prompt behind.
    screen_ = Screen{};
    screen_.cursorRow = 3;
    // Columns count from 1, so character 0 of the prompt goes to column 1.
    for (std::size_t i = 0; i < prompt.size(); ++i) screen_.Cell(3, static_cast<int>(i) + 1).byte = prompt[i];
    hands_.Present(screen_);
  }
  std::string AtPrompt(const std::string& prompt) {
    ShowPrompt(prompt);
    hands_.AwaitKeys(Turn::Prompt);
    return Typed();
  }
  std::string AtPoll() {
    // A key poll does not wait for a key, so it is a BeginTurn, while prompts and pauses go
    // through AwaitKeys.
    hands_.BeginTurn(Turn::KeyPoll);
    return Typed();
  }
  std::string InPause() {
    hands_.AwaitKeys(Turn::Pause);
    return Typed();
  }

  static constexpr const char* kCenter = "Center MHz ? ";
  static constexpr const char* kSpan = "Span   MHz ? ";
  // Members are built in the order they are declared, so the buffer, router, clock and front end
  // must stand before hands_, which is built from them.
  KeyBuffer keys_;
  InputRouter input_{keys_, nullptr};
  VirtualClock clock_{25e-6};
  NoKeys noKeys_;
  Screen screen_{};
  ScpiOperator hands_{noKeys_, input_, clock_};
};

TEST_F(ScpiHands, AnEntryAtTheFirstPromptsIsDoneWithTheSweepAfterIt) {
  // The third part is the center and span to go back to after a refusal; here there is none.
  const scpi::Ticket ticket = hands_.QueueEntry({"433.92", "10", std::nullopt});
  EXPECT_EQ(AtPrompt(kCenter), "433.92\n");
  EXPECT_EQ(AtPrompt(kSpan), "10\n");
  // Typing both answers is not enough, as the span could still be refused and asked again. Only
  // the key poll that follows shows that the entry was taken.
  EXPECT_EQ(hands_.State(ticket), TicketState::Pending);
  EXPECT_EQ(AtPoll(), "");
  EXPECT_EQ(hands_.State(ticket), TicketState::Done);
}

TEST_F(ScpiHands, AnEntryWhileSweepingStartsWithKeyZero) {
  // This first poll tells hands_ that the analyzer is sweeping; without it the entry would be
  // expected at a prompt, with no key 0 before it.
  AtPoll();
  const scpi::Ticket ticket = hands_.QueueEntry({"600", "100", std::pair<std::string, std::string>{"500", "100"}});
  EXPECT_EQ(AtPoll(), "0");
  EXPECT_EQ(AtPrompt(kCenter), "600\n");
  EXPECT_EQ(AtPrompt(kSpan), "100\n");
  AtPoll();
  EXPECT_EQ(hands_.State(ticket), TicketState::Done);
}

TEST_F(ScpiHands, ARefusedSpanIsTypedAgainAsPlannedBefore) {
  AtPoll();
  // The center 500 is accepted and -5 is not, which shows only in the span prompt coming back. The
  // answer is then the planned 100, and the ticket ends as Refused although the analyzer sweeps
  // again.
  const scpi::Ticket ticket = hands_.QueueEntry({"500", "-5", std::pair<std::string, std::string>{"500", "100"}});
  AtPoll();
  EXPECT_EQ(AtPrompt(kCenter), "500\n");
  EXPECT_EQ(AtPrompt(kSpan), "-5\n");
  EXPECT_EQ(AtPrompt(kSpan), "100\n");  // the analyzer asked again
  AtPoll();
  EXPECT_EQ(hands_.State(ticket), TicketState::Refused);
}

TEST_F(ScpiHands, ARefusedCenterTypesTheCenterAndTheSpanPlannedBefore) {
  AtPoll();
  // The center prompt coming twice is the sign of refusal. The requested span 10 is then never
  // typed; 500 and 100 answer the two prompts instead.
  const scpi::Ticket ticket = hands_.QueueEntry({"1e30", "10", std::pair<std::string, std::string>{"500", "100"}});
  AtPoll();
  EXPECT_EQ(AtPrompt(kCenter), "1e30\n");
  EXPECT_EQ(AtPrompt(kCenter), "500\n");
  EXPECT_EQ(AtPrompt(kSpan), "100\n");
  AtPoll();
  EXPECT_EQ(hands_.State(ticket), TicketState::Refused);
}

TEST_F(ScpiHands, ARefusalWithNothingBeforeLeavesThePromptToTheNextEntry) {
  const scpi::Ticket first = hands_.QueueEntry({"-1e39", "10", std::nullopt});
  EXPECT_EQ(AtPrompt(kCenter), "-1e39\n");
  // With no earlier plan to type, the prompt stays unanswered and the ticket is refused at once.
  // The next entry answers this open prompt directly, without key 0.
  EXPECT_EQ(AtPrompt(kCenter), "");
  EXPECT_EQ(hands_.State(first), TicketState::Refused);
  const scpi::Ticket second = hands_.QueueEntry({"500", "10", std::nullopt});
  EXPECT_EQ(AtPrompt(kCenter), "500\n");
  EXPECT_EQ(AtPrompt(kSpan), "10\n");
  AtPoll();
  EXPECT_EQ(hands_.State(second), TicketState::Done);
}

TEST_F(ScpiHands, SingleSweepsPauseAfterEverySweep) {
  // The request is done when the pause is reached, not when P is typed.
  const scpi::Ticket off = hands_.SetContinuous(false);
  EXPECT_EQ(AtPoll(), "P");
  EXPECT_EQ(hands_.State(off), TicketState::Pending);
  EXPECT_EQ(InPause(), "");  // nothing asked: the pause waits
  EXPECT_EQ(hands_.State(off), TicketState::Done);
  const scpi::Ticket sweep = hands_.QueueSweep();
  EXPECT_EQ(InPause(), "R");
  EXPECT_EQ(hands_.State(sweep), TicketState::Pending);
  // One poll does two things here: it ends the sweep that R started, which completes the ticket,
  // and it types P to pause again.
  EXPECT_EQ(AtPoll(), "P");
  EXPECT_EQ(hands_.State(sweep), TicketState::Done);
  const scpi::Ticket on = hands_.SetContinuous(true);
  EXPECT_EQ(InPause(), "R");
  EXPECT_EQ(AtPoll(), "");
  EXPECT_EQ(hands_.State(on), TicketState::Done);
}

TEST_F(ScpiHands, APauseOfTheOperatorsOwnStays) {
  AtPoll();
  // No client asked for this pause, so R must not be typed until continuous sweeping is requested.
  EXPECT_EQ(InPause(), "");
  EXPECT_EQ(InPause(), "");
  const scpi::Ticket on = hands_.SetContinuous(true);
  EXPECT_EQ(InPause(), "R");
  AtPoll();
  EXPECT_EQ(hands_.State(on), TicketState::Done);
}

TEST_F(ScpiHands, OneMoreSweepWhileSweepingIsTheOneThatStartsNext) {
  AtPoll();
  const scpi::Ticket sweep = hands_.QueueSweep();
  AtPoll();  // the sweep in progress when it was asked for ends here
  EXPECT_EQ(hands_.State(sweep), TicketState::Pending);
  AtPoll();
  EXPECT_EQ(hands_.State(sweep), TicketState::Done);
}

TEST_F(ScpiHands, SaveIsSevenAtAPollAndTheQuestionMarkInThePause) {
  hands_.QueueSave();
  EXPECT_EQ(AtPoll(), "7");
  hands_.SetContinuous(false);
  EXPECT_EQ(AtPoll(), "P");
  // The key depends on the turn in which the save is typed, so the same request gives "7" at a
  // poll and "?" in a pause.
  hands_.QueueSave();
  EXPECT_EQ(InPause(), "?");
}

TEST_F(ScpiHands, KeysGoToTheNextTurnOfAnyKind) {
  // At a prompt the keys are followed by Enter; at a poll they are typed just as given.
  hands_.QueueKeys("500");
  EXPECT_EQ(AtPrompt(kCenter), "500\n");
  hands_.QueueKeys("UU");
  EXPECT_EQ(AtPoll(), "UU");
}

TEST_F(ScpiHands, TheHelpShownGoesAwayAndTheEntryIsTypedWhole) {
  // The fixture's router has no host layer, so this test builds its own router and operator. They
  // share keys_, which lets Typed() read them too.
  HostLayer host{HostSettings{}};
  InputRouter input(keys_, &host);
  ScpiOperator hands(noKeys_, input, clock_);
  input.Take(OperatorInput::Host(HostCommand::Help));
  ASSERT_TRUE(host.View()->helpShown);
  hands.QueueEntry({"433.92", "10", std::nullopt});
  hands.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Typed(), "433.92\n");
  EXPECT_FALSE(host.View()->helpShown);
}

TEST_F(ScpiHands, AtTheEndOfRunReportWhatWaitsForASweepEndsAndKeysAreStillTyped) {
  AtPoll();
  const scpi::Ticket entry = hands_.QueueEntry({"600", "100", std::nullopt});
  const scpi::Ticket pause = hands_.SetContinuous(false);
  hands_.AwaitKeys(Turn::KeyWait);
  EXPECT_EQ(hands_.State(entry), TicketState::Ended);
  EXPECT_EQ(hands_.State(pause), TicketState::Ended);
  // Once the run has ended, a new sweep request is Ended from the start instead of waiting for a
  // sweep.
  EXPECT_EQ(hands_.State(hands_.QueueSweep()), TicketState::Ended);
  const scpi::Ticket keys = hands_.QueueKeys("U");
  hands_.AwaitKeys(Turn::KeyWait);
  EXPECT_EQ(Typed(), "U");
  EXPECT_EQ(hands_.State(keys), TicketState::Done);
}

TEST_F(ScpiHands, TheFrontEndsKeysComeFirst) {
  // The script types during the same poll in which the client's key is due, so that key stays
  // queued and its ticket Pending.
  TypesAtPoll script(keys_, "8");
  ScpiOperator hands(script, input_, clock_);
  const scpi::Ticket keys = hands.QueueKeys("2");
  hands.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(Typed(), "8");
  EXPECT_EQ(hands.State(keys), TicketState::Pending);
}

TEST_F(ScpiHands, AFloodOfOneKindIsOneRequest) {
  AtPoll();
  scpi::Ticket first = hands_.QueueSweep();
  // A repeated request joins the one already waiting and returns its ticket, so the queue does not
  // grow.
  for (int i = 0; i < 10000; ++i) EXPECT_EQ(hands_.QueueSweep(), first);
  AtPoll();
  AtPoll();
  EXPECT_EQ(hands_.State(first), TicketState::Done);
}

TEST_F(ScpiHands, WhatWaitsForTheAnalyzerIsBounded) {
  const scpi::Ticket keys = hands_.QueueKeys(std::string(4000, 'U'));
  // 4000 + 96 = 4096 keys still fit and join the first ticket; the single key after them is
  // refused.
  EXPECT_EQ(hands_.QueueKeys(std::string(96, 'U')), keys);
  EXPECT_EQ(hands_.State(hands_.QueueKeys("U")), TicketState::Refused);
  // Save and sweep alternate so that neighbouring requests differ in kind and are not simply
  // repeats of the last one.
  for (int i = 0; i < 5000; ++i) i % 2 ? hands_.QueueSweep() : hands_.QueueSave();
  EXPECT_EQ(hands_.State(hands_.QueueKeys("D")), TicketState::Refused);
  // A full queue turns away newcomers and leaves what already waits untouched.
  EXPECT_EQ(hands_.State(keys), TicketState::Pending);
}

TEST_F(ScpiHands, TheSweepTimeIsOnTheAnalyzersClock) {
  AtPoll();
  // The sweep is timed from the poll before to the poll after: 4000 passes of 25e-6 s make 0.1 s.
  clock_.BeginPasses();
  for (int i = 0; i < 4000; ++i) clock_.Pass();  // 0.1 s of simulated time
  AtPoll();
  ASSERT_TRUE(hands_.sweepSeconds().has_value());
  EXPECT_NEAR(*hands_.sweepSeconds(), 0.1, 1e-9);
}

}  // namespace
}  // namespace dsa98
