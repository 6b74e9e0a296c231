// The key script and the headless operator that plays it.
#include "platform/frontend/key_script.h"
#include "runtime/host_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/frontend/headless_operator.h"
#include "support/fakes.h"

namespace dsa98 {
namespace {

// An event is made straight from a key here; a break is the separate type BreakRequest, so a line
// can mix both and still be compared as a whole.
ScriptEvent Char(std::string sjis) { return Key::Character(std::move(sjis)); }
ScriptEvent Edit(Key::Kind kind) { return Key::Editing(kind); }

TEST(KeyScript, TokensAndCharacters) {
  struct Case {
    std::string line;
    ScriptLine events;
  };
  // The rows go from plain digits to names in braces and then to what only looks like a name. {}
  // and {1} hold no word and {bs has no closing brace, so all of them are typed as they stand,
  // braces included.
  const Case cases[] = {
      {"12.5", {Char("1"), Char("2"), Char("."), Char("5")}},
      {"1{bs}2", {Char("1"), Edit(Key::Kind::Backspace), Char("2")}},
      {"{left}{right}{del}", {Edit(Key::Kind::Left), Edit(Key::Kind::Right), Edit(Key::Kind::Delete)}},
      {"a{break}", {Char("a"), BreakRequest{}}},
      {"{BREAK}{Bs}", {BreakRequest{}, Edit(Key::Kind::Backspace)}},
      {"{}{1}", {Char("{"), Char("}"), Char("{"), Char("1"), Char("}")}},  // no word: characters
      {"{bs", {Char("{"), Char("b"), Char("s")}},
      {" ", {Char(" ")}},
      {"", {}},
      {"ｱ", {Char("\xB1")}},           // half-width katakana: one byte
      {"周波数", {Char("\x8E\xFC"), Char("\x94\x67"), Char("\x90\x94")}},
  };
  for (const Case& c : cases) {
    // Without the added line end the row with no text would give no line, and the size check below
    // would fail.
    auto lines = ParseKeyScript(c.line + "\n");
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0], c.events) << c.line;
  }
}

TEST(KeyScript, OneEntryPerLineWithLfOrCrlf) {
  // Mixes both line ends in one script. The carriage return must not end up as a key, and the U
  // counts as a line without any line end.
  auto lines = ParseKeyScript("100\r\n\r\n20\nU");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (ScriptLine{Char("1"), Char("0"), Char("0")}));
  EXPECT_TRUE(lines[1].empty());  // an empty line: a turn without keys
  EXPECT_EQ(lines[2], (ScriptLine{Char("2"), Char("0")}));
  EXPECT_EQ(lines[3], (ScriptLine{Char("U")}));
  EXPECT_EQ(ParseKeyScript("\n").size(), 1u);
  EXPECT_TRUE(ParseKeyScript("").empty());
  // Two literals side by side keep the 5 out of the hex escape before it.
  EXPECT_EQ(ParseKeyScript("\xEF\xBB\xBF" "5\n"), (std::vector<ScriptLine>{{Char("5")}}));  // BOM skipped
}

TEST(KeyScript, ErrorsNameTheLine) {
  struct Case {
    std::string script;
    std::string expected;
  };
  // A known word in braces is a key, but a misspelt one such as {brake} is refused, not typed as
  // seven characters. The other rows fail on the text itself, and each message gives the line on
  // which that happens.
  const Case cases[] = {
      {"1\n2\n\xF0\x9F\x98\x80\n", "the key script, line 3: the character \"\xF0\x9F\x98\x80\" has no Shift-JIS code"},
      {"{brake}", "the key script, line 1: unknown key {brake}"},
      {"ok\n\xE5\x91\n", "the key script, line 2: malformed UTF-8"},
      {"\xA0", "the key script, line 1: malformed UTF-8"},
      {"1\t2", "the key script, line 1: control character 0x09"},
  };
  for (const Case& c : cases) {
    try {
      ParseKeyScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const HostError& e) {
      EXPECT_EQ(e.kind(), HostErrorKind::Input);
      // Only the beginning is fixed; the message may go on after the expected text.
      EXPECT_EQ(std::string(e.what()).find(c.expected), 0u) << e.what();
    }
  }
}

TEST(KeyScript, LoadsAFileAndReportsAMissingOne) {
  testing::TempFolder folder;
  folder.Write("keys.txt", "100\r\n{break}\r\n");
  // Loading hands back all lines at once. The CRLF ends are gone by then, so the second line holds
  // the break and nothing else.
  auto lines = LoadKeyScript((folder.path() / "keys.txt").string());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], ScriptLine{BreakRequest{}});

  folder.Write("bad.txt", "1\n\xF0\x9F\x98\x80\n");
  try {
    LoadKeyScript((folder.path() / "bad.txt").string());
    ADD_FAILURE();
  } catch (const HostError& e) {
    // For a file its name takes the place of "the key script"; the folder in front of it changes
    // from run to run, so only the end of the path is compared.
    EXPECT_NE(std::string(e.what()).find("bad.txt, line 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadKeyScript((folder.path() / "missing.txt").string()), HostError);
  // A folder has to fail with the same HostError as a missing file.
  EXPECT_THROW(LoadKeyScript(folder.path().string()), HostError);
}

// Empties the buffer as it reads, which lets each check below look at the keys of one turn only.
std::vector<Key> Drain(KeyBuffer& keys) {
  std::vector<Key> out;
  while (auto key = keys.Pop()) out.push_back(*key);
  return out;
}

// The operator types directly into this buffer, so the tests play the analyzer's part: they
// announce a turn or a wait and then take out what was typed.
class HeadlessOperatorTest : public ::testing::Test {
 protected:
  KeyBuffer keys;
  const Key enter = Key::Editing(Key::Kind::Enter);
};

TEST_F(HeadlessOperatorTest, PromptTypesTheLineAndEnter) {
  // Two lines for two prompts. The backspace is passed on as a key and not applied to the 1 before
  // it, and the empty line still yields an Enter.
  HeadlessOperator op(keys, ParseKeyScript("1{bs}25\n\n"));
  op.BeginTurn(Turn::Prompt);  // nothing yet: the prompt types when it waits
  EXPECT_TRUE(keys.Empty());
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("1"), Key::Editing(Key::Kind::Backspace),
                                          Key::Character("2"), Key::Character("5"), enter}));
  op.AwaitKeys(Turn::Prompt);  // an empty line is an empty entry
  EXPECT_EQ(Drain(keys), std::vector<Key>{enter});
  EXPECT_EQ(op.linesLeft(), 0u);
}

TEST_F(HeadlessOperatorTest, KeyPollTypesALineWhileOneIsLeft) {
  // Lines for a poll are typed when the turn begins and get no Enter. The third poll finds the
  // script used up and must neither throw nor request a break.
  HeadlessOperator op(keys, ParseKeyScript("UD\n\n"));
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("U"), Key::Character("D")}));
  op.BeginTurn(Turn::KeyPoll);  // an empty line: a sweep without keys
  EXPECT_TRUE(keys.Empty());
  op.BeginTurn(Turn::KeyPoll);  // used up: the analyzer sweeps on
  EXPECT_TRUE(keys.Empty());
  EXPECT_FALSE(keys.BreakRequested());
}

TEST_F(HeadlessOperatorTest, PauseAndKeyWaitTypeWithoutEnter) {
  HeadlessOperator op(keys, ParseKeyScript("R\nx\n"));
  // Beginning these turns takes no line. If it did, the R would already be in the buffer before
  // the pause waits.
  op.BeginTurn(Turn::Pause);
  op.BeginTurn(Turn::KeyWait);
  EXPECT_TRUE(keys.Empty());
  op.AwaitKeys(Turn::Pause);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("R")});
  op.AwaitKeys(Turn::KeyWait);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("x")});
}

TEST_F(HeadlessOperatorTest, BreakRequestsTheBreak) {
  HeadlessOperator op(keys, ParseKeyScript("1{break}\n"));
  // The rest of the line is handled as usual: the 1 is typed, the break sets the request, and
  // Enter follows.
  op.AwaitKeys(Turn::Prompt);
  EXPECT_TRUE(keys.BreakRequested());
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("1"), enter}));
}

TEST_F(HeadlessOperatorTest, WaitWithNoLineLeftThrowsScriptExhausted) {
  struct Case {
    Turn turn;
    std::string message;
  };
  for (const Case& c : {Case{Turn::Prompt, "the key script has no line left for the number prompt"},
                        Case{Turn::Pause, "the key script has no line left for the pause"},
                        Case{Turn::KeyWait, "the key script has no line left for the key wait"}}) {
    HeadlessOperator op(keys, ParseKeyScript("7\n"));
    // Polls accept an empty script and the three kinds of wait do not, so the line is used up by a
    // poll first.
    op.BeginTurn(Turn::KeyPoll);  // takes the only line
    try {
      op.AwaitKeys(c.turn);
      ADD_FAILURE() << c.message;
    } catch (const ScriptExhausted& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    // Takes out the 7 that the poll typed, since the next round uses the same buffer.
    Drain(keys);
  }
}

}  // namespace
}  // namespace dsa98
