// The English beside the analyzer's own messages and prompts, read off screens the console made
// as the analyzer makes them: a refused entry and the prompt after it, the fatal error report and
// its key wait, the pause.
#include "host/analyzer_glosses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/analyzer_texts.h"
#include "runtime/fatal_code.h"
#include "support/console_rig.h"

namespace dsa98 {
namespace {

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Key::Character(Text(1, c)));
  keys.push_back(Key::Editing(Key::Kind::Enter));
  return keys;
}

// The screen of the console where it waits for a key that never comes.
class GlossesTest : public ::testing::Test {
 protected:
  template <typename Step>
  void UntilItWaits(Step step) {
    try {
      step();
    } catch (const ScriptExhausted&) {
    }
  }
  std::vector<std::string> Glosses(AnalyzerTurn turn) {
    return AnalyzerGlosses(rig.console.screen(), GlossFacts{turn, "/home/me/demo"});
  }

  testing::ConsoleRig rig;
};

TEST_F(GlossesTest, APromptSaysWhatItAsksAndWhyTheEntryBeforeItWasRefused) {
  UntilItWaits([&] { rig.console.PromptNumber(kCenterPrompt); });
  EXPECT_EQ(Glosses(AnalyzerTurn::Prompt),
            std::vector<std::string>{"Center MHz ?: type the centre frequency in MHz and Enter"});

  rig.frontEnd.lines = {Typed("abc")};
  UntilItWaits([&] { rig.console.PromptNumber(kSpanPrompt); });
  EXPECT_EQ(Glosses(AnalyzerTurn::Prompt),
            (std::vector<std::string>{"再入力してください: the entry was not a number in range: type it again",
                                      "Span   MHz ?: the span in MHz, Enter (0: zero span; taken as 12.5, 25 or n x 50)"}));
  EXPECT_TRUE(Glosses(AnalyzerTurn::Sweeping).empty()) << "only while the prompt waits";

  // A number beyond the single's range: the console's overflow message, then the request.
  rig.frontEnd.lines = {Typed("1e39")};
  UntilItWaits([&] { rig.console.PromptNumber(kSpanPrompt); });
  const std::vector<std::string> glosses = Glosses(AnalyzerTurn::Prompt);
  ASSERT_EQ(glosses.size(), 3u);
  EXPECT_EQ(glosses[0], "計算結果がオーバーフローしました(ERR=6): error 6, overflow (a number too large for the analyzer)");
}

TEST_F(GlossesTest, TheFatalReportNamesTheErrorAndTheFileAndTheKeyWait) {
  UntilItWaits([&] { rig.console.ShowFatalReport(FatalCode::FileNotFound, 0); });
  EXPECT_EQ(Glosses(AnalyzerTurn::KeyWait),
            (std::vector<std::string>{"ファイルが見つかりません(ERR=53): BASE.DAT not found in /home/me/demo",
                                      "何かキーを押してください: press a key to end"}));
}

TEST_F(GlossesTest, TheBreakAndThePause) {
  UntilItWaits([&] { rig.console.ShowBreakEnding(); });
  EXPECT_EQ(Glosses(AnalyzerTurn::KeyWait),
            (std::vector<std::string>{"*Break*: stopped by Ctrl+C: nothing is saved",
                                      "何かキーを押してください: press a key to end"}));
  rig.console.MoveCursor(1, 1);
  rig.console.WriteText(kPausePrompt, TextEnd::Stay);
  EXPECT_EQ(Glosses(AnalyzerTurn::Pause),
            std::vector<std::string>{"Pause [R:Restart / ?:End of Excute]: paused: R sweeps on, ? saves TEST.PRN and ends"});
}

}  // namespace
}  // namespace dsa98
