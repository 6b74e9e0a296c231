// The key commands after a sweep: first key, repeat count, span clamps, the entry to continue at.
#include "control/key_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "model/planning.h"

#include "runtime/program_end.h"
#include "support/program_rig.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {
namespace {

using testing::ProgramRig;

// Drives DispatchKey on the state of a complete program rig. A test loads the sweep settings, puts
// the gathered keys into keyText and calls it, then compares the settings and the returned entry,
// which tells the main cycle where to go on. The first key selects the command and the number of
// keys is its repeat count. The span clamps follow most commands, but 0 and 9 return before them,
// and 7 leaves by a signal instead of returning. The state lives on between calls, so each case
// has to load its settings afresh.
struct Settings {
  float centerMHz = 500.0f;
  float spanRequestMHz = 100.0f;
  float spanMHz = 100.0f;
  int16_t bias = 100;
  int16_t attUv = 10;
  SweepMode sweepMode = SweepMode::Batch;
};

// The entry defaults to PlanAndSweep, so only the cases with the keys 0 and 9 name another one.
struct Case {
  const char* name;
  std::string keys;
  Settings before;
  Settings after;
  CycleEntry entry = CycleEntry::PlanAndSweep;
};

// The request is what the span keys change; the span is the effective one, which no case here
// expects to change.
Settings With(float center, float request, float span) {
  Settings s;
  s.centerMHz = center;
  s.spanRequestMHz = request;
  s.spanMHz = span;
  return s;
}

Settings WithBias(int16_t bias, int16_t attUv) {
  Settings s;
  s.bias = bias;
  s.attUv = attUv;
  return s;
}

Settings WithMode(SweepMode mode) {
  Settings s;
  s.sweepMode = mode;
  return s;
}

class DispatchKeyTest : public ::testing::Test {
 protected:
  // The rig is shared by all cases of a table. All six settings are written each time, so that
  // nothing is carried over from the case before.
  void Load(const Settings& s) {
    SweepSettings& w = rig.program.state.sweep;
    w.centerMHz = s.centerMHz;
    w.spanRequestMHz = s.spanRequestMHz;
    w.spanMHz = s.spanMHz;
    w.bias = s.bias;
    w.attUv = s.attUv;
    w.sweepMode = s.sweepMode;
  }
  void ExpectSettings(const Settings& s, const char* name) {
    const SweepSettings& w = rig.program.state.sweep;
    EXPECT_EQ(w.centerMHz, s.centerMHz) << name;
    EXPECT_EQ(w.spanRequestMHz, s.spanRequestMHz) << name;
    EXPECT_EQ(w.spanMHz, s.spanMHz) << name;
    EXPECT_EQ(w.bias, s.bias) << name;
    EXPECT_EQ(w.attUv, s.attUv) << name;
    EXPECT_EQ(w.sweepMode, s.sweepMode) << name;
  }
  ProgramRig rig;
};

// The clamps turn a request below 12.5 into zero span and halve one that is too large, but only
// once: 88 from 1600 gives 6400 and stays at 3200. They also run with no key and with a letter
// that has no command. 12.5 itself is kept.
TEST_F(DispatchKeyTest, CommandsRepeatCountsAndClamps) {
  // With n keys, 6 and 4 move the centre by n percent of the effective span: "664" at 100 MHz
  // moves it by 3. Key 2 multiplies the request by n / 2, so one press halves it, two leave it and
  // three give 150 from 100. Key 8 doubles it for one press and makes it four times as large for
  // two. The bias and attUv stop at the 16-bit limits instead of wrapping round.
  const Case cases[] = {
      {"no key: only the clamps", "", With(500, 100, 100), With(500, 100, 100)},
      {"no key: a request below 12.5 becomes zero span", "", With(500, 6.25f, 12.5f), With(500, 0, 12.5f)},
      {"6 with n 3", "664", With(500, 100, 100), With(503, 100, 100)},
      {"6 then U: n 2, U ignored", "6U", With(500, 100, 100), With(502, 100, 100)},
      {"4", "4", With(500, 100, 100), With(499, 100, 100)},
      {"6 by 1 % of the effective span, not the request", "6", With(500, 200, 100), With(501, 200, 100)},
      {"6 in zero span", "66", With(500, 0, 0), With(500, 0, 0)},
      {"4 in zero span", "4", With(800, 0, 0), With(800, 0, 0)},
      {"6 across 1000 MHz", "6", With(999.5f, 100, 100), With(1000.5f, 100, 100)},
      {"8 from 100", "8", With(500, 100, 100), With(500, 200, 100)},
      {"8 from 800", "8", With(500, 800, 800), With(500, 1600, 800)},
      {"8 from 1000: halved back", "8", With(500, 1000, 1000), With(500, 1000, 1000)},
      {"88 from 1600: 6400 halved once", "88", With(500, 1600, 1600), With(500, 3200, 1600)},
      {"2 from 12.5: zero span", "2", With(500, 12.5f, 12.5f), With(500, 0, 12.5f)},
      {"2 from 25", "2", With(500, 25, 25), With(500, 12.5f, 25)},
      {"2 from zero span", "2", With(500, 0, 0), With(500, 0, 0)},
      {"22 leaves the request", "22", With(500, 100, 100), With(500, 100, 100)},
      {"222 multiplies by 1.5", "222", With(500, 100, 100), With(500, 150, 100)},
      {"8 from zero span: the smallest span", "8", With(500, 0, 0), With(500, 12.5f, 0)},
      {"1: zero span", "1", With(500, 700, 700), With(500, 0, 700)},
      {"U", "U", WithBias(100, 10), WithBias(101, 10)},
      {"u like U", "uuu", WithBias(100, 10), WithBias(103, 10)},
      {"d", "d", WithBias(100, 10), WithBias(99, 10)},
      {"+", "+", WithBias(100, 10), WithBias(100, 11)},
      {"- with n 2", "--", WithBias(100, 10), WithBias(100, 8)},
      {"U stops at 32767", "UU", WithBias(32766, 10), WithBias(32767, 10)},
      {"D stops at -32768", "DDDD", WithBias(-32766, 10), WithBias(-32768, 10)},
      {"+ stops at 32767", "++++++++++", WithBias(100, 32760), WithBias(100, 32767)},
      {"- stops at -32768", "-", WithBias(100, -32768), WithBias(100, -32768)},
      {"<", "<", WithMode(SweepMode::Sequential), WithMode(SweepMode::Batch)},
      {">", ">", WithMode(SweepMode::Batch), WithMode(SweepMode::Sequential)},
      {"a letter without a command", "x", With(500, 6, 6), With(500, 0, 6)},
      {"a double-byte key: no command", "あ"_sj, With(500, 100, 100), With(500, 100, 100)},
      {"0: at once, no clamps", "0", With(500, 6, 6), With(500, 6, 6), CycleEntry::ParameterEntry},
      {"9: at once, no clamps", "9", With(500, 3300, 3300), With(500, 3300, 3300), CycleEntry::FullStart},
      {"0 after other keys still counts them but acts at once", "0UU", WithBias(100, 10), WithBias(100, 10),
       CycleEntry::ParameterEntry},
  };
  for (const Case& c : cases) {
    Load(c.before);
    rig.program.state.keyText = c.keys;
    EXPECT_EQ(DispatchKey(rig.program), c.entry) << c.name;
    ExpectSettings(c.after, c.name);
    // Only the first byte is left of the keys, also for 0 and 9. For the double-byte key that is
    // its lead byte alone, and for no key the text stays empty.
    EXPECT_EQ(rig.program.state.keyText, c.keys.substr(0, 1)) << c.name;
  }
}

// Pressed often enough, 6 and 4 would move the centre beyond what the planning holds; they stop at
// the last centre that can be planned, and stay there when pressed again.
TEST_F(DispatchKeyTest, SixAndFourStopAtTheLastCenterThatCanBePlanned) {
  // A reference to the live settings, so it shows each change DispatchKey makes.
  SweepSettings& s = rig.program.state.sweep;
  struct Case {
    const char* keys;
    float from;
    float step;
  };
  // Ten keys ask for 10 percent of 1600, which is 160 MHz. From 31900 that would lead to 32060,
  // beyond the last centre that can be planned. The step has the sign of the movement.
  for (const Case& c : {Case{"6666666666", 31900.0f, 0.025f}, Case{"4444444444", -31900.0f, -0.025f}}) {
    Load(With(c.from, 1600, 1600));
    // Load writes only the six settings, so the band is chosen again after it and before the keys
    // are dispatched.
    ChooseBand(s);
    // The first press runs into the limit; the second starts there and must not move beyond it.
    for (int press = 0; press < 2; ++press) {
      rig.program.state.keyText = c.keys;
      DispatchKey(rig.program);
      EXPECT_TRUE(CenterCanBePlanned(s)) << c.keys << " " << s.centerMHz;
      // Tried on a copy, so the live centre stays where it is. Near 32000 neighbouring float
      // values are about 0.002 apart, so a step of 0.025 is not lost in rounding.
      SweepSettings next = s;
      next.centerMHz += c.step;
      EXPECT_FALSE(CenterCanBePlanned(next)) << c.keys << " " << s.centerMHz;
    }
    // Without this a centre that had not moved far enough could go unnoticed; the stop has to lie
    // more than 60 MHz from the start.
    EXPECT_GT(std::abs(s.centerMHz - c.from), 60.0f) << c.keys;
  }
}

TEST_F(DispatchKeyTest, SevenSavesAndEnds) {
  Load(With(500, 100, 100));
  rig.program.state.keyText = Text("7");
  try {
    DispatchKey(rig.program);
    // FAIL leaves the test at once, so the file is read only after the end signal was caught.
    FAIL() << "key 7 returned";
  } catch (const ProgramEndSignal& end) {
    EXPECT_EQ(end.status, kExitNormal);
  }
  // The file starts with the loaded centre, 500, with a blank in the place of its sign. It is
  // already written when the signal arrives.
  EXPECT_EQ(rig.folder.Read("TEST.PRN").substr(0, 6), " 500\r\n");
}

TEST_F(DispatchKeyTest, PauseResumesThenTheClampsRun) {
  Load(With(500, 6, 6));
  rig.program.state.keyText = Text("p8");  // the 8 only raises the repeat count
  // The pause waits for a key of its own, apart from those in keyText. The last check shows that
  // this key was taken.
  rig.frontEnd.lines = {{Key::Character("r")}};
  EXPECT_EQ(DispatchKey(rig.program), CycleEntry::PlanAndSweep);
  ExpectSettings(With(500, 0, 6), "p");
  EXPECT_TRUE(rig.frontEnd.lines.empty());
}

}  // namespace
}  // namespace dsa98
