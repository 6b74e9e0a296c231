// The status panel keeps the texts of its numbers from one sweep to the next. Whatever it keeps,
// the screen after every sweep must be the one that texts made afresh give: one run through many
// settings, both drawing modes, the pause and both re-entries, with the panel's memo as it is, with
// a memo that keeps nothing (every text converted when it is written) and with one too small for a
// single panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/main_cycle.h"
#include "runtime/number_text_memo.h"
#include "runtime/program_end.h"
#include "support/program_rig.h"
#include "support/shipped_base_dat.h"

namespace dsa98 {
namespace {

using testing::ProgramRig;

std::vector<Key> Typed(const std::string& typed, bool enter) {
  std::vector<Key> keys;
  for (char c : typed) keys.push_back(Key::Character(std::string(1, c)));
  if (enter) keys.push_back(Key::Editing(Key::Kind::Enter));
  return keys;
}

// The keys of each key poll. Spans shrink to 12.5 and to zero and grow again, the centre moves by
// fractions of the span, bias and attenuator go both ways; ">" and "<" switch the drawing between
// the moves, so that sequential sweeps write over longer texts of earlier sweeps.
const std::vector<std::string> kPolls = {
    "8", "2", "22", "2",  "6", "444", "+", "-", "U",  "D", ">", "8", "6", "66", "2", "U",
    "1", "8", "<",  "4",  "P", "8",   "2", ">", "0",  "4", "DD", "P", "<", "9",  "6", "7",
};
// What the prompts and the pauses read, in the order they come.
const std::vector<std::pair<std::string, bool>> kLines = {
    {"500", true}, {"100", true},  // the first entry
    {"x", false},  {"r", false},   // the first pause: an ignored key, then restart
    {"123.4567", true}, {"777", true},  // key 0
    {"R", false},                  // the second pause
    {"1500", true}, {"50", true},  // key 9
};

struct Screens {
  std::vector<Screen> afterSweeps;
  Screen last;
  int status = -1;
};

Screens SweepThrough(const NumberTextMemo& memo) {
  ProgramRig rig;
  rig.program.caches.panelNumbers = memo;
  rig.clock.secondsPerPass = 25e-6;
  rig.folder.Write("BASE.DAT", testing::ShippedBaseDat().bytes);
  for (const auto& [typed, enter] : kLines) rig.frontEnd.lines.push_back(Typed(typed, enter));
  Screens run;
  std::size_t poll = 0;
  rig.frontEnd.onTurn = [&](Turn turn, KeyBuffer& keys) {
    if (turn != Turn::KeyPoll) return;
    run.afterSweeps.push_back(rig.console.screen());
    if (poll < kPolls.size())
      for (const Key& key : Typed(kPolls[poll], false)) keys.Push(key);
    ++poll;
  };
  try {
    MainCycle(rig.program);
  } catch (const ProgramEndSignal& end) {
    run.status = end.status;
  }
  run.last = rig.console.screen();
  return run;
}

bool SameScreen(const Screen& a, const Screen& b) {
  return a.cells == b.cells && a.pixels == b.pixels && a.cursorRow == b.cursorRow &&
         a.cursorColumn == b.cursorColumn && a.clipRect == b.clipRect && a.clipActive == b.clipActive;
}

// The text rows that differ, both ways, for the failure message.
std::string RowsApart(const Screen& a, const Screen& b) {
  std::string out;
  for (int row = 1; row <= kTextRows; ++row)
    if (a.RowText(row) != b.RowText(row))
      out += "\nrow " + std::to_string(row) + "\n  kept:  " + a.RowText(row) + "\n  plain: " + b.RowText(row);
  return out;
}

void ExpectSameScreens(const Screens& run, const Screens& plain) {
  EXPECT_EQ(run.status, kExitNormal);
  ASSERT_EQ(run.afterSweeps.size(), kPolls.size());
  ASSERT_EQ(plain.afterSweeps.size(), kPolls.size());
  for (std::size_t i = 0; i < kPolls.size(); ++i) {
    const Screen& a = run.afterSweeps[i];
    const Screen& b = plain.afterSweeps[i];
    ASSERT_TRUE(SameScreen(a, b)) << "after sweep " << i + 1 << RowsApart(a, b);
  }
  EXPECT_TRUE(SameScreen(run.last, plain.last)) << RowsApart(run.last, plain.last);
}

TEST(PanelTexts, KeptTextsShowWhatTextsMadeAfreshShowAfterEverySweep) {
  const Screens plain = SweepThrough(NumberTextMemo(0));
  EXPECT_EQ(plain.status, kExitNormal);
  ExpectSameScreens(SweepThrough(NumberTextMemo()), plain);
  ExpectSameScreens(SweepThrough(NumberTextMemo(3)), plain);
}

}  // namespace
}  // namespace dsa98
