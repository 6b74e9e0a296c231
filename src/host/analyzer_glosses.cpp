/*
 * Turns what stands on the analyzer's screen into English lines, by matching the text of its rows
 * against the known messages and prompts. The turn decides where to look: around the cursor at a
 * prompt, on row 1 in a pause, on all rows at the final key wait, and nowhere while sweeping.
 * Nothing is remembered between calls, so the result depends on the screen and the facts passed in
 * alone.
 */
#include "host/analyzer_glosses.h"

#include <cstdlib>

#include "console/console_texts.h"
#include "model/analyzer_texts.h"
#include "runtime/fatal_code.h"

namespace dsa98 {

namespace {

constexpr std::string_view kPromptMark = "? ";

// A row off the screen reads as empty text. PromptGlosses counts on this when it looks one and
// three rows above a cursor near the top.
Text Row(const Screen& screen, int row) {
  if (row < 1 || row > kTextRows) return {};
  return screen.RowText(row);
}

// The analyzer's text is Shift-JIS as on its screen and is converted here; the English part is
// joined to it as it is.
std::string Gloss(const Text& analyzer, const std::string& english) {
  return Utf8FromSjis(analyzer) + ": " + english;
}

// The code of a fatal error report's message on the row ("...(ERR=53)"), if the row holds one.
std::optional<FatalCode> FatalCodeOn(const Text& row) {
  const std::size_t at = row.find("(ERR=");
  if (at == Text::npos) return std::nullopt;
  // The five characters of "(ERR=" are skipped and atoi stops at the bracket, so "(ERR=53)" gives
  // 53. Without digits it gives 0, which is refused below.
  const int number = std::atoi(row.c_str() + at + 5);
  const auto code = static_cast<FatalCode>(number);
  // The row must also begin with the message belonging to that very code, so other text that
  // happens to hold "(ERR=" is not taken for a report.
  if (number == 0 || !row.starts_with(FatalMessage(code))) return std::nullopt;
  return code;
}

std::string FatalGloss(FatalCode code, const GlossFacts& facts) {
  std::string english = "error " + std::to_string(CodeNumber(code)) + ", " + FatalMeaning(code);
  // A missing file replaces the general meaning altogether, while an overflow only adds to it.
  if (code == FatalCode::FileNotFound) english = facts.correctionFile + " not found in " + facts.workdir;
  if (code == FatalCode::Overflow) english += " (a number too large for the analyzer)";
  return Gloss(FatalMessage(code), english);
}

// At a prompt: what was refused just before it, then what the prompt asks.
void PromptGlosses(const Screen& screen, const GlossFacts& facts, std::vector<std::string>& out) {
  const int row = screen.cursorRow;
  if (Row(screen, row - 1).starts_with(EnterAgainText())) {
    // The report is expected three rows above the prompt and the request to type again one row
    // above. It is pushed first to keep the newest line last.
    if (const auto code = FatalCodeOn(Row(screen, row - 3))) out.push_back(FatalGloss(*code, facts));
    out.push_back(Gloss(EnterAgainText(), "the entry was not a number in range: type it again"));
  }
  const Text prompt = Row(screen, row);
  // The match includes the "? " mark but not what follows it, so the gloss stays while the
  // operator types.
  if (prompt.starts_with(Text(kCenterPrompt) + Text(kPromptMark)))
    out.push_back(Gloss(Text(kCenterPrompt) + "?", "type the centre frequency in MHz and Enter"));
  if (prompt.starts_with(Text(kSpanPrompt) + Text(kPromptMark)))
    out.push_back(Gloss(Text(kSpanPrompt) + "?", "the span in MHz, Enter (0: zero span; taken as 12.5, 25 or n x 50)"));
}

// The end of a run: the fatal error report or the break, and the key wait after them.
void EndingGlosses(const Screen& screen, const GlossFacts& facts, std::vector<std::string>& out) {
  // Reading from the top down puts the glosses in the order of the messages on the screen.
  for (int row = 1; row <= kTextRows; ++row) {
    const Text text = Row(screen, row);
    if (const auto code = FatalCodeOn(text)) out.push_back(FatalGloss(*code, facts));
    if (text.find(kBreakMark) != Text::npos) out.push_back(Gloss(kBreakMark, "stopped by Ctrl+C: nothing is saved"));
    if (text.starts_with(PressAnyKeyText())) out.push_back(Gloss(PressAnyKeyText(), "press a key to end"));
  }
}

}  // namespace

std::vector<std::string> AnalyzerGlosses(const Screen& screen, const GlossFacts& facts) {
  std::vector<std::string> out;
  switch (facts.turn) {
    case AnalyzerTurn::Prompt: PromptGlosses(screen, facts, out); break;
    case AnalyzerTurn::Pause:
      if (Row(screen, 1).starts_with(kPausePrompt))
        out.push_back(Gloss(Text(kPausePrompt).substr(0, Text(kPausePrompt).find_last_not_of(' ') + 1),
                            "paused: R sweeps on, ? saves TEST.PRN and ends"));
      break;
    case AnalyzerTurn::KeyWait: EndingGlosses(screen, facts, out); break;
    case AnalyzerTurn::Sweeping: break;
  }
  return out;
}

}  // namespace dsa98
