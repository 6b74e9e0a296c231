// The main cycle with every part of the program on fakes: start-up, entry, sweeps, key polls.
#include "control/main_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/conversions.h"
#include "runtime/program_end.h"
#include "link/link.h"
#include "support/program_rig.h"
#include "support/shipped_base_dat.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {
namespace {

using testing::ShippedBaseDat;
using testing::ProgramRig;

// The shipped BASE.DAT with the display offset 222 instead of its own.
std::string BaseDatWithOffset222() { return " 222" + ShippedBaseDat().bytes.substr(4); }

// One key for each byte, so this suits single-byte texts only. The Enter at the end closes the
// entry at the prompt.
std::vector<Key> Entry(const std::string& typed) {
  std::vector<Key> keys;
  for (char c : typed) keys.push_back(Key::Character(std::string(1, c)));
  keys.push_back(Key::Editing(Key::Kind::Enter));
  return keys;
}

// For each frame-start pulse, how many LinesIdle writes came right before it. A sample read ends
// with LinesIdle, so a plain re-plan shows 2; the parameter entry and the full start add one each.
std::vector<int> IdleRunsBeforeFrames(const std::vector<uint8_t>& writes) {
  // Idle, Idle, Idle, FrameStart gives {3}.
  std::vector<int> runs;
  int run = 0;
  for (uint8_t w : writes) {
    // The run is noted before it is updated, because the frame start itself sets it back to 0. Any
    // other write does the same, so idles further back are not counted.
    if (w == LinesFrameStart) runs.push_back(run);
    run = w == LinesIdle ? run + 1 : 0;
  }
  return runs;
}

// ---- PollKeys

TEST(PollKeys, TenKeysAreGatheredTheRestDropped) {
  // Twelve keys come in and K and L are dropped. The buffer must be empty afterwards, or they
  // would be taken as commands at the next poll.
  ProgramRig rig;
  for (char c : std::string("ABCDEFGHIJKL")) rig.keys.Push(Key::Character(std::string(1, c)));
  PollKeys(rig.console, rig.program.state.keyText);
  EXPECT_EQ(rig.program.state.keyText, "ABCDEFGHIJ");
  EXPECT_TRUE(rig.keys.Empty());
}

TEST(PollKeys, KeysOfTheTurnAreGatheredInOrder) {
  ProgramRig rig;
  // Old keys that have to be gone afterwards, since the text is gathered afresh at each poll.
  rig.program.state.keyText = Text("old");
  // The keys arrive only when the turn begins, so they are found only if PollKeys starts the turn
  // before it reads.
  rig.frontEnd.onTurn = [](Turn turn, KeyBuffer& keys) {
    if (turn != Turn::KeyPoll) return;
    keys.Push(Key::Character("あ"_sj));  // a two-byte key adds two bytes
    keys.Push(Key::Character("6"));
  };
  PollKeys(rig.console, rig.program.state.keyText);
  EXPECT_EQ(rig.program.state.keyText, "あ"_sj + "6");
  // The length counts bytes: two for the first key and one for the 6.
  EXPECT_EQ(TextLength(rig.program.state.keyText), 3);
  EXPECT_EQ(rig.frontEnd.turns, std::vector<Turn>{Turn::KeyPoll});
}

TEST(PollKeys, NoKeyLeavesTheTextEmpty) {
  ProgramRig rig;
  // Left in place, this 8 would be dispatched once more and double the span without a key being
  // pressed.
  rig.program.state.keyText = Text("8");
  PollKeys(rig.console, rig.program.state.keyText);
  EXPECT_EQ(rig.program.state.keyText, "");
}

// ---- Banner

TEST(Banner, ThreeLinesJoinedByCrAndBuiltAfresh) {
  ProgramRig rig;
  // Building over an old text and then a second time must give the same banner, which shows that
  // it is replaced and not appended to.
  rig.program.state.bannerText = "left over";
  BuildBanner(rig.program.state.bannerText);
  const Text banner = rig.program.state.bannerText;
  BuildBanner(rig.program.state.bannerText);
  EXPECT_EQ(rig.program.state.bannerText, banner);
  const std::string title = "Digital   Spectrum  Analyzer   for NEC PC-9800 Series\r";
  EXPECT_EQ(banner.substr(0, title.size()), title);
  std::vector<std::string> lines;
  std::string line;
  // Splits at each CR. The last line has no CR behind it, so it is added after the loop.
  for (char c : banner) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  // Three CRs make four pieces, of which the third is the blank line. The checks below index up to
  // 3, so a wrong count has to stop the test here.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[2].empty());
  // A line longer than 80 would wrap and push the rows below it down.
  for (const std::string& l : lines) EXPECT_LE(l.size(), 80u);
  EXPECT_FALSE(lines[1].empty());
  EXPECT_FALSE(lines[3].empty());
}

// ---- Full start

TEST(FullStart, ShowsBannerAndLoadingTextAndSetsBatchDrawing) {
  ProgramRig rig;
  rig.folder.Write("BASE.DAT", ShippedBaseDat().bytes);
  // 40000 passes take a second, the rate for which a delayCount of 100 is expected below.
  rig.clock.secondsPerPass = 1.0 / 40000.0;
  // Set to the other mode first, so that the change to Batch can be seen.
  rig.program.state.sweep.sweepMode = SweepMode::Sequential;
  RunFullStart(rig.program);
  const Screen& screen = rig.console.screen();
  EXPECT_EQ(screen.RowText(1).substr(0, 54), "Digital   Spectrum  Analyzer   for NEC PC-9800 Series ");
  EXPECT_EQ(screen.RowText(2).substr(0, 14), "dsa98 version ");
  EXPECT_EQ(screen.RowText(3), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(4).substr(0, 44), "Linux port of the PC-9800 analyzer terminal ");
  EXPECT_EQ(screen.RowText(5), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(6), "Now Loading....." + std::string(64, ' '));
  // The loading text has 16 characters, and 64 blanks fill the row. Comparing all 80 shows that
  // nothing else was written there.
  EXPECT_EQ(screen.RowText(7), std::string(80, ' '));
  EXPECT_EQ(screen.cursorRow, 8);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(rig.program.state.sweep.delayCount, 100);
  EXPECT_EQ(rig.program.state.sweep.sweepMode, SweepMode::Batch);
  EXPECT_EQ(rig.program.state.calFileName, "BASE.DAT");
}

// ---- MainCycle

class MainCycleTest : public ::testing::Test {
 protected:
  // The file has to be in place before MainCycle runs, because the full start reads it.
  void SetUp() override {
    rig.clock.secondsPerPass = 25e-6;  // 40000 passes take a second: delayCount 100
    rig.folder.Write("BASE.DAT", ShippedBaseDat().bytes);
  }
  // One entry for each prompt in the order they are asked, the centre first and then the span. A
  // second parameter entry in the same run needs two more.
  void Type(std::initializer_list<std::string> entries) {
    for (const std::string& e : entries) rig.frontEnd.lines.push_back(Entry(e));
  }
  // The keys typed during each sweep, one text per key poll; an action may run at a poll.
  void AtPolls(std::vector<std::string> keys, std::function<void(int)> action = nullptr) {
    // The keys and the action are copied into the callback, which is still called after AtPolls
    // has returned.
    rig.frontEnd.onTurn = [this, keys, action](Turn turn, KeyBuffer& buffer) {
      if (turn != Turn::KeyPoll) return;
      // The action runs before the keys of its poll are pushed. It sees the effect of the previous
      // poll's keys, and a file it writes is in place before the new ones act.
      if (action) action(polls);
      // After the last text the polls bring no key, and the sweeps go on with the same settings.
      if (polls < static_cast<int>(keys.size()))
        for (char c : keys[polls]) buffer.Push(Key::Character(std::string(1, c)));
      ++polls;
    };
  }
  // Turns the end signal into its status. Another signal, such as that of an exhausted script, is
  // not caught here and fails the test.
  int RunToEnd() {
    try {
      MainCycle(rig.program);
    } catch (const ProgramEndSignal& end) {
      return end.status;
    }
  }
  ProgramRig rig;
  // Bound to the rig, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  SweepSettings& s = rig.program.state.sweep;
  int polls = 0;
};

TEST_F(MainCycleTest, StartEntryOneSweepAndTheEnd) {
  rig.program.sweepsLeft = 1;
  Type({"500", "100"});
  EXPECT_EQ(RunToEnd(), kExitNormal);
  EXPECT_EQ(polls, 0);  // the run ended right after the sweep was drawn
  EXPECT_EQ(s.delayCount, 100);
  EXPECT_EQ(s.autoStep, 1);
  EXPECT_EQ(s.sweepMode, SweepMode::Batch);
  EXPECT_EQ(s.bias, ShippedBaseDat().bias);
  EXPECT_EQ(s.centerMHz, 500.0f);
  EXPECT_EQ(s.spanMHz, 100.0f);
  EXPECT_EQ(s.stepCount, 2000);
  EXPECT_EQ(s.pllByteMid, 33);
  // LinesIdle at the full start, before the entry and before the sweep; then the frame starts.
  const std::vector<uint8_t> writes = rig.ports.Writes();
  // Checked with ASSERT because the next line reads four elements from the start.
  ASSERT_GE(writes.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(writes.begin(), writes.begin() + 4),
            (std::vector<uint8_t>{LinesIdle, LinesIdle, LinesIdle, LinesFrameStart}));
  EXPECT_EQ(IdleRunsBeforeFrames(writes), std::vector<int>{3});
  EXPECT_TRUE(rig.frontEnd.lines.empty());
  const Screen& screen = rig.console.screen();
  EXPECT_TRUE(screen.clipActive);
  EXPECT_EQ(screen.clipRect, (ClipRect{80, 50, 580, 370}));
}

TEST_F(MainCycleTest, NoKeySweepsOnWithTheSameSettings) {
  // Three sweeps have only two polls between them, since the run ends after the third before keys
  // are read again.
  rig.program.sweepsLeft = 3;
  Type({"500", "6"});  // planned as the smallest span, and written back
  AtPolls({"", ""});
  EXPECT_EQ(RunToEnd(), kExitNormal);
  EXPECT_EQ(polls, 2);
  // The span of 6 is raised to 12.5 in the request as well. 12.5 is not below the limit of the key
  // clamps, so the polls without a key do not turn it into zero span.
  EXPECT_EQ(s.spanRequestMHz, 12.5f);
  EXPECT_EQ(s.spanMHz, 12.5f);
  EXPECT_EQ(s.stepCount, 500);
  EXPECT_EQ(IdleRunsBeforeFrames(rig.ports.Writes()), (std::vector<int>{3, 2, 2}));
}

TEST_F(MainCycleTest, KeyNineRunsTheFullStartAgain) {
  rig.program.sweepsLeft = 3;
  Type({"500", "100", "800", "50"});
  // The > of poll 0 has taken effect by poll 1, where the mode is checked. The file is changed
  // there just before the 9 is pushed, so the new offset can only come from a second reading.
  AtPolls({">", "9"}, [this](int poll) {
    if (poll == 1) {
      EXPECT_EQ(s.sweepMode, SweepMode::Sequential);
      rig.folder.Write("BASE.DAT", BaseDatWithOffset222());
    }
  });
  EXPECT_EQ(RunToEnd(), kExitNormal);
  EXPECT_EQ(s.sweepMode, SweepMode::Batch);
  EXPECT_EQ(s.bias, 222);  // BASE.DAT read again
  EXPECT_EQ(s.centerMHz, 800.0f);
  EXPECT_EQ(s.spanMHz, 50.0f);
  EXPECT_TRUE(rig.frontEnd.lines.empty());
  EXPECT_EQ(s.delayCount, 100);
  // The last run is 4: the 2 of a plain re-plan, one for the full start and one for the parameter
  // entry it leads to.
  EXPECT_EQ(IdleRunsBeforeFrames(rig.ports.Writes()), (std::vector<int>{3, 2, 4}));
}

TEST_F(MainCycleTest, KeyZeroEntersTheParametersAgain) {
  rig.program.sweepsLeft = 4;
  Type({"500", "100", "800", "50"});
  // The file changes before the 0 is pushed. If key 0 loaded it again the bias would be 222, but
  // it keeps the value raised by U.
  AtPolls({">", "U", "0"}, [this](int poll) {
    if (poll == 2) rig.folder.Write("BASE.DAT", BaseDatWithOffset222());
  });
  EXPECT_EQ(RunToEnd(), kExitNormal);
  // Key 0 skips the full start, so the mode set by > also stays; the full start would have set it
  // back to Batch.
  EXPECT_EQ(s.sweepMode, SweepMode::Sequential);
  EXPECT_EQ(s.bias, ShippedBaseDat().bias + 1);  // raised by U and kept, not reloaded
  EXPECT_EQ(s.centerMHz, 800.0f);
  EXPECT_EQ(s.spanMHz, 50.0f);
  EXPECT_TRUE(rig.frontEnd.lines.empty());
  // The last run is 3, the 2 of a re-plan and one for the parameter entry, without the extra one
  // of a full start.
  EXPECT_EQ(IdleRunsBeforeFrames(rig.ports.Writes()), (std::vector<int>{3, 2, 2, 3}));
}

}  // namespace
}  // namespace dsa98
