/*
 * Builds the help page as lines of at most 80 screen columns. The texts mix ASCII with Japanese in
 * UTF-8, where bytes, characters and columns differ, so padding and cutting both go by
 * DisplayWidth. HelpLines joins the fixed tables with the facts of the run and cuts every line to
 * the width as its last step.
 */
#include "host/host_help.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "runtime/utf8.h"

namespace dsa98 {

namespace {

constexpr int kWidth = 80;
// The left cell takes 41 columns, which leaves 39 for the host key beside it.
constexpr int kLeftWidth = 41;

using Row = std::pair<std::string_view, std::string_view>;

// The analyzer's keys beside the host keys, row by row.
constexpr std::array<Row, 15> kKeyRows{{
    {"Analyzer keys, read after each sweep", "Host keys (never reach the analyzer)"},
    {" 8 2   span up / down (x2, /2)", " F1  Alt+H  this help"},
    {" 6 4   centre up / down by 1 % of span", " F2  Alt+M  max hold on/off"},
    {" 1     zero span: stay on the centre", " F3  Alt+N  min hold on/off"},
    {" + -   attenuator ATTuv up / down", " F4  Alt+A  average on/off"},
    {" U D   display offset Bias up / down", " F5  Alt+R  this sweep as reference"},
    {" < >   一括 batch / 順次 sequential", " F6  Alt+V  reference on/off"},
    {" P     pause: R goes on, ? saves, ends", " F7  Alt+C  clear traces and marker"},
    {" 0     enter centre and span again", " F8  Alt+S  CSV snapshot"},
    {" 9     start again from the beginning", " F9  F10   marker to next peak < / >"},
    {" 7     save TEST.PRN and end", " Alt+K      marker to the peak"},
    {" Ctrl+C  break: ends, saves nothing", " Alt+Left/Right  marker (Shift: 10)"},
    {"一括: the whole sweep is measured, then", " Alt+L      markers and traces on/off"},
    {"  drawn at once. 順次: each column is", " F12 Alt+P  pictures, plain and layer"},
    {"  drawn as soon as it is measured.", ""},
}};

constexpr std::array<std::string_view, 6> kPanelLines{{
    "The panel: Nstep PLL step in 25 kHz units (4, 2, 1; 0 is zero span)",
    "  Zstep MHz per PLL step   Times PLL steps per sweep   Zspan span in MHz",
    "  Bias display offset in pixels, moves the trace (U, D)",
    "  ATTuv ATTcs attenuator settings sent to the RF unit (ATTuv: keys + -)",
    "  Zstart PLL frequency of the first step in MHz (start + IF 1400 or 480)",
    "Scale: 0 dB on the top line, 10 dB a division (the shipped BASE.DAT: dBm)",
}};

// Pads by screen columns, not bytes: "一括" is six bytes but four columns wide, so the right-hand
// cells still line up. A text already as wide as asked for is returned uncut.
std::string Padded(std::string_view text, int width) {
  std::string out(text);
  out.append(static_cast<std::size_t>(std::max(0, width - DisplayWidth(text))), ' ');
  return out;
}

}  // namespace

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  // The loop has no step of its own: NextUtf8Scalar moves i past what it has read. "順次: each"
  // comes to 10, two wide characters and six narrow ones.
  for (std::size_t i = 0; i < utf8.size();) {
    // Characters from U+1100 on are the wide ones here (kana, kanji, full-width forms), but for
    // the punctuation and symbols of U+2000..U+2E7F and the halfwidth katakana U+FF61..U+FFDC.
    // What is no character (a stray byte, a cut sequence) takes one column.
    const std::optional<uint32_t> scalar = NextUtf8Scalar(utf8, i);
    // An unreadable sequence becomes 0, which falls below the wide range and so counts as one
    // column.
    const uint32_t code = scalar.value_or(0);
    const bool wide = code >= 0x1100 && !(code >= 0xFF61 && code <= 0xFFDC) && !(code >= 0x2000 && code < 0x2E80);
    width += wide ? 2 : 1;
  }
  return width;
}

std::string CutToWidth(std::string text, int width) {
  // Takes one character at a time off the end and measures again. A wide character that straddles
  // the limit goes as a whole, so the result can be one column short. The width must not be
  // negative, as even an empty text would then be too wide.
  while (DisplayWidth(text) > width) {
    // Steps back over the continuation bytes, those of the form 10xxxxxx, to the first byte of the
    // last character. For "順" all three bytes go together, and no broken sequence is left at the
    // end.
    std::size_t last = text.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
    text.resize(last);
  }
  return text;
}

// Gives 25 lines in all: the title, an empty line, 15 rows of keys, 6 on the panel and 2 on the
// files.
std::vector<std::string> HelpLines(const HelpFacts& facts) {
  std::vector<std::string> lines;
  // 31 is the length of the text on the right, which therefore ends exactly in column 80. A change
  // to that text needs the number changed with it.
  lines.push_back(Padded(" dsa98 help", kWidth - 31) + "any key goes back to the screen");
  lines.push_back("");
  for (const auto& [left, right] : kKeyRows) lines.push_back(Padded(left, kLeftWidth) + std::string(right));
  // The last key row has an empty right cell, which is filled only when there is a window. This
  // has to come straight after the loop, while that row is still the last line.
  if (facts.window) lines.back() = Padded(kKeyRows.back().first, kLeftWidth) + " F11 full screen; mouse: marker";
  for (std::string_view line : kPanelLines) lines.emplace_back(line);
  const std::string average = "; average of " + std::to_string(facts.averageCount) + " (--average N)";
  // With a CSV file the note on the average is left out, and the path has the rest of the line to
  // itself.
  lines.push_back(facts.csv.empty() ? "CSV of every sweep: none (--csv FILE)" + average : "CSV of every sweep: " + facts.csv);
  lines.push_back("TEST.PRN (key 7), F8 CSVs, F12 pictures go to " + facts.workdir);
  // Only the paths can make a line too long.
  for (std::string& line : lines) line = CutToWidth(std::move(line), kWidth);
  return lines;
}

}  // namespace dsa98
