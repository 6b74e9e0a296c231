// The whole analyzer, headless on the virtual clock and the simulated RF unit, driven by key scripts:
// what the operator sees (the text dump), what goes out of the port, what lands in TEST.PRN, and the
// exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace dsa98::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Centre 500, span 100, then the given key-poll lines, ending after `sweeps` sweeps.
RunResult Sweep(AnalyzerRun& run, std::vector<std::string> polls, int sweeps, std::vector<std::string> head = {"500", "100"}) {
  // The head answers the centre and span prompts and so comes before the polls. A key read in one
  // sweep shows in the panel of the next, which is why callers ask for one sweep more than there
  // are polls.
  std::vector<std::string> lines = head;
  lines.insert(lines.end(), polls.begin(), polls.end());
  return run.Run(lines, {"--sweeps", std::to_string(sweeps)});
}

class Analyzer : public ::testing::Test {
 protected:
  // Without BASE.DAT a run ends in error 53 before the first prompt, so the tests of this fixture
  // start with the shipped file in place.
  void SetUp() override { run.UseShippedBaseDat(); }
  AnalyzerRun run;
};

TEST_F(Analyzer, EntersAndSweepsShowingThePanel) {
  RunResult r = Sweep(run, {}, 1);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Row(r, 1), std::string(14, ' ') + "Digital   Spectrum  Analyzer   for NEC PC-9800 Series" + std::string(13, ' '));
  // The step and the count belong together: 2000 steps of 0.05 MHz make up the span of 100.
  EXPECT_THAT(Row(r, 2), HasSubstr("Nstep= 2      Zstep= 0.0500 Times= 2000   Zspan= 100"));
  EXPECT_THAT(Row(r, 3), HasSubstr("Bias = 400    ATTuv= 10     ATTcs= 20     Zstart= 1850"));
  EXPECT_EQ(Row(r, 25).substr(0, 44), std::string(7, ' ') + " 450" + std::string(28, ' ') + " 500" + " ");
  EXPECT_THAT(Row(r, 25), HasSubstr(" 550"));
  EXPECT_THAT(Row(r, 23), HasSubstr("[一括]"));
  EXPECT_THAT(r.err, Not(HasSubstr("protocol")));
}

TEST_F(Analyzer, KeysRetuneCenterAndSpanWithTheirRepeatCounts) {
  struct Case {
    std::string keys;
    std::string row, expected;
  };
  // The first key picks the command and the number of gathered keys its repeats, so the U in "6U"
  // is a second step up: 500 + 2 = 502. The blank that ends each expected text keeps "Zspan= 50 "
  // from matching 500.
  for (const Case& c : std::vector<Case>{
           {"6", "25", " 501 "},
           {"664", "25", " 503 "},  // the command is 6, repeated by the three gathered keys
           {"4", "25", " 499 "},
           {"6U", "25", " 502 "},
           {"8", "2", "Zspan= 200 "},
           {"2", "2", "Zspan= 50 "},
           {"1", "2", "Zspan= 0 "},
           {"666666666666", "25", " 510 "},  // ten keys gathered, the other two dropped
       }) {
    RunResult r = Sweep(run, {c.keys}, 2);
    ASSERT_EQ(r.status, 0) << c.keys << "\n" << r.err;
    EXPECT_THAT(Row(r, std::stoi(c.row)), HasSubstr(c.expected)) << "keys " << c.keys;
  }
}

TEST_F(Analyzer, SpanClampsHoldTheRequestInRange) {
  RunResult wide = Sweep(run, {"8"}, 2, {"500", "1000"});
  ASSERT_EQ(wide.status, 0) << wide.err;
  EXPECT_THAT(Row(wide, 2), HasSubstr("Zspan= 1000 "));  // 2000 is halved back
  // Doubling would leave a span of 0 at 0, so key 8 has to lead out of it to 12.5.
  RunResult fromZero = Sweep(run, {"8"}, 2, {"500", "0"});
  ASSERT_EQ(fromZero.status, 0) << fromZero.err;
  EXPECT_THAT(Row(fromZero, 2), HasSubstr("Zspan= 12.5 "));
}

TEST_F(Analyzer, BiasAndAttenuatorKeys) {
  // The bias goes 400, 402, then 401 with the lower-case d; the attenuator goes 10, 11, 10, 9.
  // Five polls need six sweeps for the last key to show.
  RunResult r = Sweep(run, {"UU", "+", "-", "-", "d"}, 6);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Row(r, 3), HasSubstr("Bias = 401    ATTuv= 9 "));
}

TEST_F(Analyzer, DrawingModeKeys) {
  RunResult sequential = Sweep(run, {">"}, 2);
  ASSERT_EQ(sequential.status, 0) << sequential.err;
  EXPECT_THAT(Row(sequential, 23), HasSubstr("[順次]"));
  // Batch is also the mode at the start, so this run proves the way back only together with the
  // one above, which shows that > takes effect.
  RunResult back = Sweep(run, {">", "<"}, 3);
  EXPECT_THAT(Row(back, 23), HasSubstr("[一括]"));
}

TEST_F(Analyzer, PauseIgnoresOtherKeysAndResumesOnR) {
  // The pause itself reads "x5" and "r", so P and the later 6 are the only two keys that sweeps
  // poll, and three sweeps are enough.
  RunResult r = Sweep(run, {"P", "x5", "r", "6"}, 3);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Row(r, 25), HasSubstr(" 501 "));  // the "6" after the resume still counts
  EXPECT_FALSE(run.Exists("TEST.PRN"));
}

TEST_F(Analyzer, PauseThenQuestionMarkSavesAndEnds) {
  // The run ends from within the pause, well before the limit of five sweeps, and leaves all 25
  // rows blank.
  RunResult r = Sweep(run, {"p", "?"}, 5);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(run.Exists("TEST.PRN"));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(r, row), std::string(80, ' ')) << row;
}

TEST_F(Analyzer, ResetRunsTheFullStartAgain) {
  // U raises the bias and > selects sequential drawing; 9 reloads BASE.DAT and returns to batch.
  RunResult r = Sweep(run, {"U", ">", "9", "600", "50"}, 4);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Row(r, 3), HasSubstr("Bias = 400 "));
  EXPECT_THAT(Row(r, 23), HasSubstr("[一括]"));
  EXPECT_THAT(Row(r, 25), HasSubstr(" 600 "));
}

TEST_F(Analyzer, KeyZeroEntersTheParametersAgainKeepingModeAndBias) {
  // Unlike 9, the key 0 leads only to the prompts: the raised bias of 401 and sequential drawing
  // are still there afterwards.
  RunResult r = Sweep(run, {">", "U", "0", "600", "50"}, 4);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Row(r, 3), HasSubstr("Bias = 401 "));
  EXPECT_THAT(Row(r, 23), HasSubstr("[順次]"));
  EXPECT_THAT(Row(r, 2), HasSubstr("Zspan= 50 "));
}

TEST_F(Analyzer, MissingBaseDatShowsFatalError53) {
  // The fixture's own run already holds BASE.DAT, so this test needs a folder without it.
  AnalyzerRun bare;
  // The x is the key that the error report waits for before the program ends.
  RunResult r = bare.Run({"x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.textDump, HasSubstr("ファイルが見つかりません(ERR=53)"));
  EXPECT_THAT(r.textDump, HasSubstr("line=[No line number]  module=KESTR98E at address "));
  EXPECT_THAT(r.textDump, HasSubstr("何かキーを押してください"));
  // Once the screen is given back, stderr says the same in English, with the folder.
  EXPECT_THAT(r.err, HasSubstr("dsa98: error 53 (file not found): BASE.DAT in " + bare.folder().string() + "\n"));
}

TEST_F(Analyzer, FaultyBaseDatShowsItsMessageAndEndsWithStatus3) {
  // A file that is present but holds just this line is rejected with status 3 and its own message,
  // apart from the status 1 of a missing file.
  run.WriteFile("BASE.DAT", " 400  20  10\r\n");
  RunResult r = run.Run({});
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(Row(r, 9), HasSubstr("周波数特製補正データ [BASE.DAT] に０のデータがあるか、"));
  EXPECT_THAT(Row(r, 10), HasSubstr("ファイルを読み込みむことができませんでした。"));
  EXPECT_THAT(r.err, HasSubstr("dsa98: BASE.DAT in " + run.folder().string() + " was rejected"));
}

TEST_F(Analyzer, BreakAtThePromptEndsWithStatus130) {
  RunResult r = run.Run({"{break}", "x"});
  EXPECT_EQ(r.status, 130);
  EXPECT_THAT(r.textDump, HasSubstr("*Break*"));
  EXPECT_THAT(r.textDump, HasSubstr("何かキーを押してください"));
  EXPECT_THAT(r.err, HasSubstr("dsa98: stopped by the break"));
}

TEST_F(Analyzer, UsedUpKeyScriptAtAPromptIsAClearErrorNotAHang) {
  // The script answers the centre prompt only, so the span prompt finds nothing left to read.
  RunResult r = run.Run({"500"});
  EXPECT_NE(r.status, 0);
  EXPECT_THAT(r.err, HasSubstr("key script"));
}

TEST_F(Analyzer, OffsetArgumentReplacesTheStoredBias) {
  // The bare number behind the options is the offset; it wins over the 400 from BASE.DAT.
  RunResult r = run.Run({"500", "100"}, {"--sweeps", "1", "150"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Row(r, 3), HasSubstr("Bias = 150 "));
}

TEST(AnalyzerOptions, ABadKeyScriptIsAClearMessageAndStatus2) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  // This --keys names a file that was never written, so reading the script has to fail.
  RunResult missing = run.Run({}, {"--keys", (run.folder() / "no-such.keys").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, HasSubstr("cannot read the key script"));
  RunResult unknownToken = run.Run({"500", "100", "{foo}8"});
  EXPECT_EQ(unknownToken.status, 2);
  EXPECT_THAT(unknownToken.err, HasSubstr("line 3: unknown key {foo}"));
}

TEST(AnalyzerOptions, WrongOptionExitsWith2) {
  AnalyzerRun run;
  // The folder holds no BASE.DAT, so status 2 instead of 1 shows that options are judged before
  // the data file is looked for.
  RunResult r = run.Run({}, {"--no-such-option"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown option --no-such-option"));
}

}  // namespace
}  // namespace dsa98::e2e
