// The entries typed at the analyzer's prompts: --center and --span at the first two, the strip's
// entry whenever it comes (with the key 0 first while the analyzer sweeps), and the turns told to
// the host layer.
#include "host/entry_typing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "host/host_layer.h"
#include "support/console_fakes.h"

namespace dsa98 {
namespace {

const Key kEnter = Key::Editing(Key::Kind::Enter);

std::vector<Key> Drain(KeyBuffer& keys) {
  std::vector<Key> out;
  while (auto key = keys.Pop()) out.push_back(*key);
  return out;
}

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Key::Character(Text(1, c)));
  keys.push_back(kEnter);
  return keys;
}

// A screen whose cursor waits after the text on row 3.
Screen Waiting(const std::string& row) {
  Screen screen;
  for (std::size_t i = 0; i < row.size(); ++i) screen.Cell(3, static_cast<int>(i) + 1).byte = static_cast<uint8_t>(row[i]);
  screen.cursorRow = 3;
  screen.cursorColumn = static_cast<int16_t>(row.size() + 1);
  return screen;
}

class EntryTypingTest : public ::testing::Test {
 protected:
  // The strip's entry of start and stop, done.
  void EnterInStrip(const std::string& start, const std::string& stop) {
    layer.Apply(HostCommand::Entry);
    for (const std::string& field : {start, stop})
      for (const Key& key : Typed(field)) ASSERT_TRUE(layer.TakesKey(key));
  }

  KeyBuffer keys;
  testing::QuietOperator frontEnd{keys};
  HostLayer layer{HostSettings{}};
};

TEST_F(EntryTypingTest, PresetEntriesAreTypedAtTheFirstPrompts) {
  frontEnd.lines = {Typed("7")};
  EntryTyping op(frontEnd, keys, &layer, {"433.92", "10"});
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("433.92"));
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("10"));
  EXPECT_EQ(frontEnd.lines.size(), 1u) << "the front end's turn has not come yet";
  op.AwaitKeys(Turn::Prompt);  // any later prompt is the front end's
  EXPECT_EQ(Drain(keys), Typed("7"));
}

// While the analyzer sweeps: the key 0 at the poll, then the centre and the span at their prompts.
TEST_F(EntryTypingTest, TheStripsEntryGoesThroughTheKeyZeroAndBothPrompts) {
  EntryTyping op(frontEnd, keys, &layer, {});
  EnterInStrip("430", "440");
  keys.Push(Key::Character("8"));
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("8")}) << "keys typed before it are read first";
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("0")});
  const Screen center = Waiting("Center MHz ? "), span = Waiting("Span   MHz ? ");
  op.Present(center);
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("435"));
  op.Present(span);
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("10"));
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_TRUE(keys.Empty()) << "done";
  EXPECT_EQ(layer.View()->status, "typing start 430, stop 440: centre 435 MHz, span 10 -> 12.5 MHz: 428.750 to 441.250 MHz");
}

// At a prompt already: what the operator typed there goes first. At the span's prompt the span is
// typed, and the whole entry once more from the next poll, since the centre was the operator's.
TEST_F(EntryTypingTest, AtAPromptTheLineIsClearedFirstAndAtTheSpanTheEntryComesAgain) {
  EntryTyping op(frontEnd, keys, &layer, {});
  EnterInStrip("100", "150");
  op.Present(Waiting("Center MHz ? 12"));
  op.AwaitKeys(Turn::Prompt);
  std::vector<Key> expected = {Key::Editing(Key::Kind::Right), Key::Editing(Key::Kind::Right),
                               Key::Editing(Key::Kind::Backspace), Key::Editing(Key::Kind::Backspace)};
  for (const Key& key : Typed("125")) expected.push_back(key);
  EXPECT_EQ(Drain(keys), expected);
  op.Present(Waiting("Span   MHz ? "));
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("50"));

  EnterInStrip("200", "300");
  op.Present(Waiting("Span   MHz ? "));
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("100")) << "not the centre: the span's prompt waits";
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(Drain(keys), std::vector<Key>{Key::Character("0")});
  op.Present(Waiting("Center MHz ? "));
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("250"));
  op.Present(Waiting("Span   MHz ? "));
  op.AwaitKeys(Turn::Prompt);
  EXPECT_EQ(Drain(keys), Typed("100"));
}

TEST_F(EntryTypingTest, TheTurnsAreToldToTheHostLayer) {
  frontEnd.lines = {{}, {}};
  EntryTyping op(frontEnd, keys, &layer, {});
  op.AwaitKeys(Turn::Pause);
  EXPECT_EQ(layer.View()->turn, AnalyzerTurn::Pause);
  op.BeginTurn(Turn::KeyPoll);
  EXPECT_EQ(layer.View()->turn, AnalyzerTurn::Sweeping);
  op.AwaitKeys(Turn::KeyWait);
  EXPECT_EQ(layer.View()->turn, AnalyzerTurn::KeyWait);
}

}  // namespace
}  // namespace dsa98
