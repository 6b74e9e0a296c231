// The terminal front end at the sizes users have, under tmux, as a new user starts it: every text
// cell of the analyzer's screen appears where the layout puts it, the braille dots are the
// headless screenshot's pixels by the documented rule, the host layer's traces and markers come
// in their colours, and TERM=dumb or the C locale give ASCII only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "e2e/run_binary.h"
#include "e2e/terminal_screen.h"
#include "e2e/tmux_session.h"
#include "e2e/x_display.h"

namespace dsa98::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr char kQuietScene[] = "seed 1\nnoise -72 0\ncarrier 450 -30\ncarrier 560 -50\n";
constexpr char kPlotArgs[] = " --scene quiet.scene --center 500 --span 200";
constexpr int kPlotLeft = 80, kPlotTop = 50, kPlotBottom = 370;

struct Size {
  int columns, lines;
};

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

#define SKIP_WITHOUT_TMUX()                                                        \
  if (!TmuxSession::Available()) {                                                 \
    if (InCi()) FAIL() << "tmux missing; scripts/setup.sh installs it";           \
    GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";        \
  }

// The headless run of the same scene and settings: its text rows and its screenshot.
struct Reference {
  std::vector<std::vector<std::string>> rows;  // 25 rows of 80 cells
  VirtualDisplay::Image picture;
};

Reference HeadlessReference() {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  run.WriteFile("quiet.scene", kQuietScene);
  const RunResult result =
      run.Run({}, {"--scene", (run.folder() / "quiet.scene").string(), "--center", "500", "--span", "200", "--sweeps",
                   "1", "--screenshot", (run.folder() / "s.png").string()});
  Reference reference;
  for (int row = 1; row <= 25; ++row) reference.rows.push_back(TextCells(Row(result, row)));
  reference.picture = ReadPng(run.folder() / "s.png");
  return reference;
}

bool BlankText(const Reference& reference, int row, int column) { return reference.rows[row - 1][column - 1] == " "; }

// What differs between the shown screen and the reference, or "" when nothing does: every
// character of a text cell at its place, and the dots of every cell of the screen that no text
// cell covers (the level labels left of the plot are text below a scale of 4).
std::string Differences(const std::vector<ShownLine>& shown, const Reference& reference, const ExpectedLayout& layout) {
  std::ostringstream why;
  if (static_cast<int>(shown.size()) < layout.screenLines()) return "the capture has too few lines";
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::string& text = reference.rows[row - 1][column - 1];
      if (text == " " || text.empty()) continue;
      const bool wide = column < 80 && reference.rows[row - 1][column].empty();
      const ShownCell& cell = shown[layout.CharacterLine(row) - 1][layout.CharacterColumn(column, wide) - 1];
      if (cell.glyph != text) {
        why << "row " << row << " column " << column << ": '" << cell.glyph << "' where the screen has '" << text << "'";
        return why.str();
      }
    }
  }
  for (int line = 1; line <= layout.screenLines(); ++line) {
    for (int column = 1; column <= layout.screenColumns(); ++column) {
      const auto [x0, x1] = layout.PixelColumns(column);
      const auto [y0, y1] = layout.PixelRows(line);
      bool text = false;
      for (int y = y0; y < y1; y += 16)
        for (int x = x0; x < x1; x += 8) text = text || !BlankText(reference, y / 16 + 1, x / 8 + 1);
      text = text || !BlankText(reference, (y1 - 1) / 16 + 1, (x1 - 1) / 8 + 1);
      if (text) continue;
      if (layout.scale < 4 && x1 <= kPlotLeft && y1 > kPlotTop - 8 && y0 < kPlotBottom + 8) continue;
      const int dots = DotsOfGlyph(shown[line - 1][column - 1].glyph);
      const int expected = ExpectedDots(reference.picture, layout, line, column);
      if (dots != expected) {
        why << "line " << line << " column " << column << ": dots " << dots << " where the picture gives " << expected;
        return why.str();
      }
    }
  }
  return "";
}

// At 24 lines the row that shares a line is the front end's choice: the one that makes the
// screen agree, if any does.
std::string DifferencesAtAnyShare(const std::vector<ShownLine>& shown, const Reference& reference,
                                  ExpectedLayout layout) {
  if (!layout.sharedRow) return Differences(shown, reference, layout);
  std::string first;
  for (int row = 1; row < 25; ++row) {
    layout.sharedRow = row;
    const std::string why = Differences(shown, reference, layout);
    if (why.empty()) return "";
    if (row == 13) first = why;
  }
  return "no row shared with the next gives the screen: " + first;
}

// Waits for the panel, its characters spaced out a cell of the scale apart.
bool AwaitThePanel(const TmuxSession& tmux, int scale) {
  std::string word;
  for (char c : std::string("Zstart=")) word += c + std::string(static_cast<std::size_t>(scale - 1), ' ');
  return tmux.AwaitScreen([&word](const std::string& s) { return s.find(word) != std::string::npos; }, 20s)
             .find(word) != std::string::npos;
}

std::string SizeName(const ::testing::TestParamInfo<Size>& info) {
  return std::to_string(info.param.columns) + "x" + std::to_string(info.param.lines);
}

class TerminalSizesE2eTest : public ::testing::TestWithParam<Size> {
 protected:
  // The program in a terminal of this size, with the quiet scene.
  std::unique_ptr<TmuxSession> Start(const std::string& env = "TERM=xterm-256color COLORTERM=") {
    std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder.path() / "BASE.DAT");
    folder.Write("quiet.scene", kQuietScene);
    return std::make_unique<TmuxSession>(
        folder.path(), env + " " + DSA98_BINARY + " --display terminal" + kPlotArgs + " 2> err.txt", GetParam().columns,
        GetParam().lines);
  }
  testing::TempFolder folder;
};

TEST_P(TerminalSizesE2eTest, EveryTextCellAndTheDotsOfTheHeadlessScreenshot) {
  SKIP_WITHOUT_TMUX();
  const Reference reference = HeadlessReference();
  ASSERT_EQ(reference.picture.width, 640) << "no headless screenshot";
  std::unique_ptr<TmuxSession> tmux = Start();
  const ExpectedLayout layout = ExpectedLayoutFor(GetParam().columns, GetParam().lines);
  ASSERT_TRUE(AwaitThePanel(*tmux, layout.scale)) << folder.Read("err.txt");
  // The layer hidden (Alt+L): the screen is the analyzer's alone, as the screenshot is.
  tmux->Keys("M-l");
  std::string why = "nothing captured";
  tmux->AwaitCapture(
      [&](const std::string& capture) {
        why = DifferencesAtAnyShare(ParseCapture(capture, GetParam().columns), reference, layout);
        return why.empty();
      },
      20s);
  EXPECT_EQ(why, "") << tmux->Screen();
  // The readout on the lines below the screen, where there are any.
  const int below = GetParam().lines - layout.screenLines();
  if (below > 0) {
    const std::vector<ShownLine> shown = ParseCapture(tmux->ScreenWithColours(), GetParam().columns);
    std::string first;
    for (const ShownCell& cell : shown[layout.screenLines()]) first += cell.glyph;
    EXPECT_THAT(first, ::testing::StartsWith("Peak  450.000 MHz")) << tmux->Screen();
  }
  tmux->Literal("7");
}

// Max hold on (F2), the marker on the carrier right of the peak (F10): their colours over the
// plot, orange for the hold, yellow for the peak, cyan for the marker (xterm's 256 colours).
TEST_P(TerminalSizesE2eTest, TheTracesAndMarkersInTheirColours) {
  SKIP_WITHOUT_TMUX();
  std::unique_ptr<TmuxSession> tmux = Start();
  const ExpectedLayout layout = ExpectedLayoutFor(GetParam().columns, GetParam().lines);
  ASSERT_TRUE(AwaitThePanel(*tmux, layout.scale)) << folder.Read("err.txt");
  tmux->Keys("F2");
  tmux->Keys("F10");
  // The PC-98 colours of the letters at a scale of 1, the layer's own above it.
  const std::string peak = layout.scale == 1 ? "33" : "38;5;226";
  const std::string marker = layout.scale == 1 ? "36" : "38;5;51";
  std::map<std::string, int> counts;
  tmux->AwaitCapture(
      [&](const std::string& capture) {
        counts.clear();
        const std::vector<ShownLine> shown = ParseCapture(capture, GetParam().columns);
        for (int line = 1; line <= layout.screenLines() && line <= static_cast<int>(shown.size()); ++line) {
          const auto [y0, y1] = layout.PixelRows(line);
          if (y1 <= kPlotTop || y0 > kPlotBottom) continue;
          for (int column = 1; column <= layout.screenColumns(); ++column) {
            const auto [x0, x1] = layout.PixelColumns(column);
            if (x1 <= kPlotLeft || x0 > kPlotLeft + 500) continue;
            const ShownCell& cell = shown[line - 1][column - 1];
            if (cell.glyph != " ") ++counts[cell.colour];
          }
        }
        return counts["38;5;214"] >= 60 && counts[peak] >= 1 && counts[marker] >= 1;
      },
      20s);
  EXPECT_GE(counts["38;5;214"], 60) << "the max hold over the plot\n" << tmux->Screen();
  EXPECT_GE(counts[peak], 1) << "the peak's marker\n" << tmux->Screen();
  EXPECT_GE(counts[marker], 1) << "the marker\n" << tmux->Screen();
  tmux->Literal("7");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizesE2eTest,
                         ::testing::Values(Size{80, 24}, Size{80, 25}, Size{120, 40}, Size{200, 60}, Size{320, 110}),
                         SizeName);

bool Ascii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// TERM=dumb: plain lines of ASCII, no colour; the C locale in a colour terminal: ASCII in colour.
TEST(TerminalAsciiE2eTest, DumbTerminalAndTheCLocaleGiveAsciiOnly) {
  SKIP_WITHOUT_TMUX();
  for (const std::string env : {"TERM=dumb", "TERM=xterm-256color LC_ALL=C"}) {
    SCOPED_TRACE(env);
    testing::TempFolder folder;
    std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder.path() / "BASE.DAT");
    folder.Write("quiet.scene", kQuietScene);
    TmuxSession tmux(folder.path(), env + " " + DSA98_BINARY + " --display terminal" + kPlotArgs + " 2> err.txt", 80, 30);
    const std::string screen = tmux.AwaitScreen(
        [](const std::string& s) {
          return s.find("Peak  450.000 MHz") != std::string::npos && s.find("+-----+") != std::string::npos &&
                 s.find("-30dB") != std::string::npos && s.find("Digital   Spectrum  Analyzer") != std::string::npos;
        },
        20s);
    EXPECT_THAT(screen, HasSubstr("Digital   Spectrum  Analyzer")) << folder.Read("err.txt");
    EXPECT_THAT(screen, HasSubstr("-30dB"));
    EXPECT_THAT(screen, HasSubstr("+-----+")) << "the graticule in ASCII";
    EXPECT_TRUE(Ascii(screen)) << screen;
    const std::string colours = tmux.ScreenWithColours();
    EXPECT_TRUE(Ascii(colours));
    if (env == "TERM=dumb") EXPECT_EQ(colours.find("\x1b[3"), std::string::npos) << "a colour";
    else EXPECT_NE(colours.find("\x1b[31m"), std::string::npos) << "the graticule in red";
    tmux.Literal("7");
  }
}

}  // namespace
}  // namespace dsa98::e2e
