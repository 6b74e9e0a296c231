// The key script and the headless operator that plays it.
#include "platform/frontend/headless/key_script.h"
#include "runtime/host_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/frontend/headless/headless_front_end.h"
#include "host/host_layer.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

// Takes the Shift-JIS bytes of one character, so a two-byte kanji is still a single key.
OperatorInput Char(std::string sjis) { return OperatorInput::Typed(Key::Character(std::move(sjis))); }
OperatorInput Edit(Key::Kind kind) { return OperatorInput::Typed(Key::Editing(kind)); }
OperatorInput Host(HostCommand command) { return OperatorInput::Host(command); }
const OperatorInput kBreak = OperatorInput::Break();

// Each row is parsed as one line and compared event by event, so the order of typed keys, breaks
// and host commands within a line counts too.
TEST(KeyScript, TokensAndCharacters) {
  struct Case {
    std::string line;
    ScriptLine events;
  };
  // Names in braces match in either case, as {BREAK} and {Bs} show. A brace that is never closed,
  // or that holds no word, falls back to plain characters, whereas an unknown word is an error
  // (see ErrorsNameTheLine).
  const Case cases[] = {
      {"12.5", {Char("1"), Char("2"), Char("."), Char("5")}},
      {"1{bs}2", {Char("1"), Edit(Key::Kind::Backspace), Char("2")}},
      {"{left}{right}{del}", {Edit(Key::Kind::Left), Edit(Key::Kind::Right), Edit(Key::Kind::Delete)}},
      {"a{break}", {Char("a"), kBreak}},
      {"{BREAK}{Bs}", {kBreak, Edit(Key::Kind::Backspace)}},
      {"{}{1}", {Char("{"), Char("}"), Char("{"), Char("1"), Char("}")}},  // no word: characters
      {"{bs", {Char("{"), Char("b"), Char("s")}},
      {" ", {Char(" ")}},
      {"", {}},
      {"ｱ", {Char("\xB1")}},           // half-width katakana: one byte
      {"周波数", {Char("\x8E\xFC"), Char("\x94\x67"), Char("\x90\x94")}},
      // The host keys.
      {"{F2}8{alt+left}", {Host(HostCommand::MaxHold), Char("8"), Host(HostCommand::MarkerLeft)}},
      {"{f12}{alt+k}{Alt+H}{alt+,}", {Host(HostCommand::Screenshot), Host(HostCommand::MarkerToPeak),
                                     Host(HostCommand::Help), Host(HostCommand::NextPeakLeft)}},
      {"{alt+shift+right}", {Host(HostCommand::MarkerRightTen)}},
  };
  for (const Case& c : cases) {
    // The line end is needed for the empty row: an empty script has no lines at all, but a lone
    // line end makes one empty line.
    auto lines = ParseKeyScript(c.line + "\n");
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0], c.events) << c.line;
  }
}

TEST(KeyScript, OneEntryPerLineWithLfOrCrlf) {
  // The last line counts although no line end follows it, which makes four lines: 100, an empty
  // one, 20 and U.
  auto lines = ParseKeyScript("100\r\n\r\n20\nU");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (ScriptLine{Char("1"), Char("0"), Char("0")}));
  EXPECT_TRUE(lines[1].empty());  // an empty line: a turn without keys
  EXPECT_EQ(lines[2], (ScriptLine{Char("2"), Char("0")}));
  EXPECT_EQ(lines[3], (ScriptLine{Char("U")}));
  EXPECT_EQ(ParseKeyScript("\n").size(), 1u);
  EXPECT_TRUE(ParseKeyScript("").empty());
  // The literal is split because a hex escape takes in every hex digit after it, and the 5 would
  // become part of the last one.
  EXPECT_EQ(ParseKeyScript("\xEF\xBB\xBF" "5\n"), (std::vector<ScriptLine>{{Char("5")}}));  // BOM skipped
}

TEST(KeyScript, ErrorsNameTheLine) {
  struct Case {
    std::string script;
    std::string expected;
  };
  const Case cases[] = {
      {"1\n2\n\xF0\x9F\x98\x80\n", "the key script, line 3: the character \"\xF0\x9F\x98\x80\" has no Shift-JIS code"},
      {"{brake}", "the key script, line 1: unknown key {brake}"},
      {"{f11}", "the key script, line 1: unknown key {f11}"},
      {"{alt+q}", "the key script, line 1: unknown key {alt+q}"},
      {"ok\n\xE5\x91\n", "the key script, line 2: malformed UTF-8"},
      {"\xA0", "the key script, line 1: malformed UTF-8"},
      {"1\t2", "the key script, line 1: control character 0x09"},
      // Well-formed in shape, malformed in value: an overlong "/", a surrogate, a lead byte of
      // no UTF-8 form, a value beyond U+10FFFF.
      {"\xC0\xAF", "the key script, line 1: malformed UTF-8"},
      {"\xED\xA0\x80", "the key script, line 1: malformed UTF-8"},
      {"\xF8\x88\x80\x80", "the key script, line 1: malformed UTF-8"},
      {"\xF4\x90\x80\x80", "the key script, line 1: malformed UTF-8"},
      {"5\n" + std::string(4097, '5'), "the key script, line 2: longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    try {
      ParseKeyScript(c.script);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const HostError& e) {
      EXPECT_EQ(e.kind(), HostErrorKind::Input);
      // Position 0 means that the message has to begin with the expected text; more may follow it.
      EXPECT_EQ(std::string(e.what()).find(c.expected), 0u) << e.what();
    }
  }
}

TEST(KeyScript, LoadsAFileAndReportsAMissingOne) {
  testing::TempFolder folder;
  folder.Write("keys.txt", "100\r\n{break}\r\n");
  KeyScript script = LoadKeyScript((folder.path() / "keys.txt").string());
  ASSERT_EQ(script.linesLeft(), 2u);
  // Drops the 100 line, so that the next call returns the break and the line number stands at 2,
  // the line handed out last.
  script.NextLine();
  EXPECT_EQ(script.NextLine(), ScriptLine{kBreak});
  EXPECT_EQ(script.lineNumber(), 2);
  EXPECT_TRUE(script.AtEnd());

  folder.Write("bad.txt", "1\n\xF0\x9F\x98\x80\n");
  try {
    LoadKeyScript((folder.path() / "bad.txt").string());
    ADD_FAILURE();
  } catch (const HostError& e) {
    // A script from a file is named by its path instead of the general "the key script", so the
    // text is looked for anywhere in the message.
    EXPECT_NE(std::string(e.what()).find("bad.txt, line 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadKeyScript((folder.path() / "missing.txt").string()), HostError);
  EXPECT_THROW(LoadKeyScript(folder.path().string()), HostError);
}

// What is not a regular file is refused at once (a FIFO would block the open, a device may never
// end), and so is a file beyond the limit.
TEST(KeyScript, OnlyARegularFileWithinTheLimitIsRead) {
  // Each path is refused for a different reason, and the whole message is compared, path included.
  testing::TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0644), 0);
  folder.Write("huge.keys", "");
  // Extends the empty file to 16777217 bytes, one over 16 MiB, without writing them. The file has
  // to exist first, hence the Write above.
  ASSERT_EQ(::truncate((folder.path() / "huge.keys").c_str(), (16 << 20) + 1), 0);
  struct Case {
    std::string path;
    std::string says;
  };
  for (const Case& c : {Case{(folder.path() / "fifo").string(), ": it is a FIFO, not a regular file"},
                        Case{"/dev/zero", ": it is a device, not a regular file"},
                        Case{folder.path().string(), ": it is a folder"},
                        Case{(folder.path() / "huge.keys").string(), ": it is larger than 16 MiB"}}) {
    try {
      LoadKeyScript(c.path);
      ADD_FAILURE() << c.path;
    } catch (const HostError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read the key script " + c.path + c.says);
    }
  }
}

// Pops until the buffer is empty, so the next check sees only keys typed after this call. A break
// does not show up here; it is read from the buffer's stop flag.
std::vector<Key> Drain(KeyBuffer& keys) {
  std::vector<Key> out;
  while (auto key = keys.Pop()) out.push_back(*key);
  return out;
}

// The router refers to the key buffer and must be declared after it, since members are initialised
// in order of declaration. It has no host layer; the test that needs one builds its own router on
// the same buffer.
class HeadlessFrontEndTest : public ::testing::Test {
 protected:
  KeyBuffer keys;
  InputRouter input{keys, nullptr};
  const Key enter = Key::Editing(Key::Kind::Enter);
};

TEST_F(HeadlessFrontEndTest, PromptTypesTheLineAndEnter) {
  HeadlessFrontEnd op(input, KeyScript("1{bs}25\n\n"));
  // Must not take a line: the first line is still there for the AwaitKeys that follows.
  op.BeginTurn(Turn::Prompt);  // nothing yet: the prompt types when it waits
  EXPECT_TRUE(keys.Empty());
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("1"), Key::Editing(Key::Kind::Backspace),
                                          Key::Character("2"), Key::Character("5"), enter}));
  op.AwaitKeys(Turn::Prompt);  // an empty line is an empty entry
  EXPECT_EQ(Drain(keys), std::vector<Key>{enter});
  EXPECT_EQ(op.linesLeft(), 0u);
}

TEST_F(HeadlessFrontEndTest, KeyPollTypesALineWhileOneIsLeft) {
  // A key poll is the reverse of a prompt: the line is typed at BeginTurn, without Enter. Running
  // out of lines is no error here, and neither is it a break, so a script may end while sweeps go
  // on.
  HeadlessFrontEnd op(input, KeyScript("UD\n\n"));
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("U"), Key::Character("D")}));
  op.BeginTurn(Turn::KeyPoll);  // an empty line: a sweep without keys
  EXPECT_TRUE(keys.Empty());
  op.BeginTurn(Turn::KeyPoll);  // used up: the analyzer sweeps on
  EXPECT_TRUE(keys.Empty());
  EXPECT_FALSE(keys.stop().Requested());
}

TEST_F(HeadlessFrontEndTest, PauseAndKeyWaitTypeWithoutEnter) {
  HeadlessFrontEnd op(input, KeyScript("R\nx\n"));
  // Two turns begin before either waits, and no line may be used up by that: R still goes to the
  // pause and x to the key wait.
  op.BeginTurn(Turn::Pause);
  op.BeginTurn(Turn::KeyWait);
  EXPECT_TRUE(keys.Empty());
  op.AwaitKeys(Turn::Pause);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("R")});
  op.AwaitKeys(Turn::KeyWait);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("x")});
}

TEST_F(HeadlessFrontEndTest, BreakRequestsTheBreak) {
  HeadlessFrontEnd op(input, KeyScript("1{break}\n"));
  op.AwaitKeys(Turn::Prompt);
  EXPECT_TRUE(keys.stop().Requested());
  // The break goes to the stop flag and leaves no key behind. Enter is still added at the end of
  // the line.
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("1"), enter}));
}

// Keys the 255-byte entry could not take are told once for their line, with its number.
TEST_F(HeadlessFrontEndTest, AnEntryCutByThePromptIsToldOncePerLine) {
  std::ostringstream notes;
  HeadlessFrontEnd op(input, KeyScript("1\n2\n", "k.keys"), notes);
  op.AwaitKeys(Turn::Prompt);
  op.EntryCut();
  op.EntryCut();
  op.AwaitKeys(Turn::Prompt);
  op.EntryCut();
  EXPECT_EQ(notes.str(),
            "dsa98: k.keys, line 1: the number prompt holds 255 bytes; the rest of the line was not taken\n"
            "dsa98: k.keys, line 2: the number prompt holds 255 bytes; the rest of the line was not taken\n");
}

TEST_F(HeadlessFrontEndTest, WaitWithNoLineLeftThrowsScriptExhausted) {
  struct Case {
    Turn turn;
    std::string message;
  };
  for (const Case& c : {Case{Turn::Prompt, "the key script has no line left for the number prompt"},
                        Case{Turn::Pause, "the key script has no line left for the pause"},
                        Case{Turn::KeyWait, "the key script has no line left for the key wait"}}) {
    HeadlessFrontEnd op(input, KeyScript("7\n"));
    // A poll may use up the script quietly; the wait after it is what throws, with a message that
    // names the kind of turn.
    op.BeginTurn(Turn::KeyPoll);  // takes the only line
    try {
      op.AwaitKeys(c.turn);
      ADD_FAILURE() << c.message;
    } catch (const ScriptExhausted& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    // The fixture's buffer is shared by the rounds of this loop, so the 7 typed by the poll is
    // removed before the next one.
    Drain(keys);
  }
}

}  // namespace
}  // namespace dsa98

namespace dsa98 {
namespace {

TEST_F(HeadlessFrontEndTest, HostKeysGoToTheLayerAndTheHelpTakesTheNextKey) {
  HostLayer layer(HostSettings{});
  InputRouter withLayer(keys, &layer);
  // In the first line {f2} goes to the layer while the 8 and the U around it reach the buffer in
  // order. In the third the 6 is spent on closing the help, {alt+l} switches the layer's display
  // off, and only the 2 is left for the analyzer.
  HeadlessFrontEnd op(withLayer, KeyScript("8{f2}U\n{f1}\n6{alt+l}2\n"));
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(Drain(keys), (std::vector<Key>{Key::Character("8"), Key::Character("U")}));
  EXPECT_TRUE(layer.View()->maxHoldOn);
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_TRUE(layer.View()->helpShown);
  op.BeginTurn(Turn::KeyPoll);  // the 6 takes the help away; the host key after it is the layer's
  EXPECT_FALSE(layer.View()->helpShown);
  EXPECT_FALSE(layer.View()->layerShown);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("2")});
}

}  // namespace
}  // namespace dsa98
