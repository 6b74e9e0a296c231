// --screenshot and --text-dump are written however the run ends, and show the screen of that end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace dsa98::e2e {
namespace {

using ::testing::HasSubstr;

// One way for a run to end, with the script and options that lead there and the exit status and
// screen text it must leave.
struct Ending {
  const char* name;
  bool baseDat;  // the shipped BASE.DAT, else none
  std::vector<std::string> keys;
  std::vector<std::string> extra;
  int status;
  const char* shown;  // a text the dump of that end holds
};

TEST(Captures, AreWrittenHoweverTheRunEnds) {
  const Ending endings[] = {
      {"--sweeps", true, {"500", "100"}, {"--sweeps", "1"}, 0, "Zspan= 100"},
      {"key 7", true, {"500", "100", "7"}, {}, 0, ""},
      {"fatal error", false, {"x"}, {}, 1, "(ERR=53)"},
      {"break", true, {"500", "100", "{break}", "x"}, {}, 130, "Break*"},
      {"used-up key script", true, {"500"}, {}, 2, "Span   MHz ? "},
  };
  for (const Ending& e : endings) {
    // A new run for each ending gives it a folder of its own, so a picture left by an earlier case
    // cannot satisfy the check for screen.png.
    AnalyzerRun run;
    if (e.baseDat) run.UseShippedBaseDat();
    // The table is const, so the screenshot option is added to a copy of the case's own options.
    std::vector<std::string> extra = e.extra;
    extra.push_back("--screenshot");
    extra.push_back((run.folder() / "screen.png").string());
    RunResult r = run.Run(e.keys, extra);
    EXPECT_EQ(r.status, e.status) << e.name << "\n" << r.err;
    ASSERT_TRUE(run.Exists("screen.png")) << e.name;
    // These eight bytes are the PNG signature; a file that was created but left empty fails here.
    EXPECT_EQ(run.ReadFile("screen.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << e.name;
    EXPECT_EQ(r.rows.size(), 25u) << e.name;
    EXPECT_THAT(r.textDump, HasSubstr(e.shown)) << e.name;
  }
}

TEST(Captures, CorrectionFileRejectionIsCapturedWithItsMessage) {
  AnalyzerRun run;
  run.WriteFile("BASE.DAT", " 400  20  10\r\n");
  // The rejection comes before any prompt, so an empty key script is enough and the picture must
  // still be written.
  RunResult r = run.Run({}, {"--screenshot", (run.folder() / "screen.png").string()});
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(run.Exists("screen.png"));
  EXPECT_THAT(Row(r, 10), HasSubstr("ファイルを読み込みむことができませんでした。"));
}

}  // namespace
}  // namespace dsa98::e2e
