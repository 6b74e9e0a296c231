// The pause and the save of the trace to TEST.PRN before the end.
#include "control/pause_and_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "runtime/program_end.h"
#include "support/program_rig.h"

namespace dsa98 {
namespace {

using testing::ProgramRig;

constexpr char kTitle[] = "Digital   Spectrum  Analyzer   for NEC PC-9800 Series";

std::string Row(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The number as IntToText writes it: sign position, then the digits.
std::string Signed(int value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string Cell(int value) {
  std::string text = "    " + Signed(value);
  return text.substr(text.size() - 4);
}

int ExitStatusOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const ProgramEndSignal& end) {
    return end.status;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A status panel as the sweep left it: rows 1 and 2 full.
    rig.console.MoveCursor(1, 1);
    rig.console.WriteText(std::string(80, 'A'), TextEnd::Stay);
    rig.console.WriteText(std::string(80, 'B'), TextEnd::Stay);
  }
  void Answer(std::initializer_list<const char*> keys) {
    for (const char* k : keys) rig.frontEnd.lines.push_back({Key::Character(k)});
  }
  std::string RowText(int row) const { return rig.console.screen().RowText(row); }
  ProgramRig rig;
};

TEST_F(PauseTest, OtherKeysAreIgnoredUntilR) {
  Answer({"x", "5", "r"});
  PauseSweep(rig.console, rig.files, rig.program.state);
  EXPECT_TRUE(rig.frontEnd.lines.empty());
  EXPECT_EQ(RowText(1), Row(std::string(14, ' ') + kTitle));
  EXPECT_EQ(RowText(2), std::string(17, ' ') + std::string(63, 'B'));
  EXPECT_EQ(rig.console.screen().cursorRow, 2);
  EXPECT_EQ(rig.console.screen().cursorColumn, 1);
}

// With no answer to come the wait ends the run; the screen shows the prompt as the operator saw it.
TEST_F(PauseTest, PromptFillsRowOneAndTheStartOfRowTwo) {
  rig.frontEnd.lines.push_back({});  // a wait in which nothing is typed, then none at all
  EXPECT_THROW(PauseSweep(rig.console, rig.files, rig.program.state), ScriptExhausted);
  EXPECT_EQ(RowText(1), Row("Pause [R:Restart / ?:End of Excute]  "));
  EXPECT_EQ(RowText(2), std::string(17, ' ') + std::string(63, 'B'));
  EXPECT_EQ(rig.console.screen().cursorRow, 2);
  EXPECT_EQ(rig.console.screen().cursorColumn, 18);
}

TEST_F(PauseTest, KeysWaitingBeforeThePauseAreDrained) {
  rig.keys.Push(Key::Character("?"));
  rig.keys.Push(Key::Character("8"));
  Answer({"r"});
  PauseSweep(rig.console, rig.files, rig.program.state);  // the waiting "?" would have saved and ended
  EXPECT_TRUE(rig.frontEnd.lines.empty());
  EXPECT_TRUE(rig.folder.Read("TEST.PRN").empty());
}

TEST_F(PauseTest, QuestionMarkSavesAndEnds) {
  rig.program.state.sweep.centerMHz = 500.0f;
  Answer({"?"});
  EXPECT_EQ(ExitStatusOf([&] { PauseSweep(rig.console, rig.files, rig.program.state); }), kExitNormal);
  EXPECT_EQ(rig.folder.Read("TEST.PRN").substr(0, 6), " 500\r\n");
}

TEST_F(PauseTest, BreakDuringThePause) {
  rig.frontEnd.lines.push_back({});
  rig.keys.RequestBreak();
  EXPECT_THROW(PauseSweep(rig.console, rig.files, rig.program.state), BreakSignal);
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SweepSettings& s = rig.program.state.sweep;
    s.centerMHz = 500.0f;
    s.spanMHz = 100.0f;
    s.bias = 100;
    auto& trace = rig.program.state.trace;
    for (int i = 0; i <= 500; ++i) trace[i] = static_cast<int16_t>(i * 3 - 700);
    trace[0] = 9999;  // column 0 is never saved
    trace[1] = 312;
    trace[21] = 7;
    trace[22] = -5;
    trace[23] = 12345;
    trace[24] = 1234;
    trace[500] = -32768;
  }
  std::string ExpectedFile() const {
    std::string bytes = " 500\r\n 100\r\n 100\r\n\r\n";
    for (int i = 1; i <= 500; ++i) bytes += Signed(rig.program.state.trace[i]) + "\r\n";
    return bytes;
  }
  ProgramRig rig;
};

TEST_F(SaveTest, FileHoldsHeaderAndFiveHundredValues) {
  SaveTrace(rig.console, rig.files, rig.program.state);
  const std::string bytes = rig.folder.Read("TEST.PRN");
  EXPECT_EQ(bytes, ExpectedFile());
  EXPECT_EQ(bytes.substr(0, 26), " 500\r\n 100\r\n 100\r\n\r\n 312\r\n");
  EXPECT_NE(bytes.find("\r\n 7\r\n-5\r\n 12345\r\n 1234\r\n"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "-32768\r\n");
  int lines = 0;
  for (char c : bytes) lines += c == '\n';
  EXPECT_EQ(lines, 504);
}

TEST_F(SaveTest, SingleTextsOfCenterAndSpan) {
  rig.program.state.sweep.centerMHz = 123.45f;
  rig.program.state.sweep.spanMHz = 12.5f;
  rig.program.state.sweep.bias = -3;
  SaveTrace(rig.console, rig.files, rig.program.state);
  EXPECT_EQ(rig.folder.Read("TEST.PRN").substr(0, 22), " 123.45\r\n 12.5\r\n-3\r\n\r\n");
}

// The listing starts on a fresh row, 20 cells of 4 to a row; 25 rows scroll the first one away.
TEST_F(SaveTest, ListingOnTheScreen) {
  SaveTrace(rig.console, rig.files, rig.program.state);
  const Screen& screen = rig.console.screen();
  auto rowOf = [&](int first) {
    std::string row;
    for (int i = first; i < first + 20; ++i) row += Cell(rig.program.state.trace[i]);
    return row;
  };
  EXPECT_EQ(screen.RowText(1), rowOf(21));
  EXPECT_EQ(screen.RowText(1).substr(0, 16), "   7  -523451234");
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(screen.RowText(row), rowOf(20 * row + 1)) << row;
  EXPECT_EQ(screen.RowText(24).substr(76), "2768");
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 81);
}

// The break is looked at during the save as anywhere else; the old file stays whole when the run
// then drops the save.
TEST_F(SaveTest, ABreakDuringTheSaveLeavesTheOldFile) {
  rig.folder.Write("TEST.PRN", "old\r\n");
  rig.keys.RequestBreak();
  EXPECT_THROW(SaveTrace(rig.console, rig.files, rig.program.state), BreakSignal);
  rig.files.AbandonOutput();
  EXPECT_EQ(rig.folder.Read("TEST.PRN"), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.folder.path()), {}), 1);
}

TEST_F(SaveTest, ReplacesTheOldFileClearsAndEnds) {
  rig.folder.Write("TEST.PRN", std::string(20000, 'z'));
  rig.console.SetClip(80, 50, 580, 370);
  rig.console.SetPixel(10, 10, 7);
  rig.console.MoveCursor(25, 1);
  rig.console.WriteText("row 25", TextEnd::Stay);
  EXPECT_EQ(ExitStatusOf([&] { SaveTraceAndEnd(rig.console, rig.files, rig.program.state); }), kExitNormal);
  EXPECT_EQ(rig.folder.Read("TEST.PRN"), ExpectedFile());
  // The clip was reset before the clear: the whole screen is blank.
  const Screen& screen = rig.console.screen();
  EXPECT_EQ(screen.Pixel(10, 10), 0);
  EXPECT_EQ(screen.RowText(25), Row(""));
  EXPECT_EQ(screen.RowText(24), Row(""));
  EXPECT_FALSE(screen.clipActive);
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
}

}  // namespace
}  // namespace dsa98
