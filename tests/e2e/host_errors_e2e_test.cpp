// What cannot be had from the host (an option, a folder, a device, an input or output file, a key
// script line) ends the run with status 2 and one line on stderr that names the program once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace dsa98::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the real binary once for each row of a table of bad options, paths and key scripts and
// checks how it refuses them. A row's key lines and options go into a run with its own work
// folder, and the row's text is then looked for in what the run wrote to stderr. Since that
// folder's path is known only at run time, rows write FOLDER, which the test body replaces in the
// options and in the expected text alike.
struct HostFailure {
  const char* name;
  std::vector<std::string> keys;
  std::vector<std::string> extra;  // FOLDER stands for the run's work folder
  const char* says;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostFailure; a failing case is then printed by its name.
void PrintTo(const HostFailure& failure, std::ostream* out) { *out << failure.name; }

class HostFailures : public ::testing::TestWithParam<HostFailure> {};

TEST_P(HostFailures, EndWithStatus2AndOneLine) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  run.WriteFile("bad.scene", "seed 1\nfrobnicate 3\n");
  std::vector<std::string> extra;
  for (std::string word : GetParam().extra) {
    // Replaces the first FOLDER of a word, 6 characters, wherever it stands, so
    // "ppdev:FOLDER/parport0" keeps its prefix.
    if (std::size_t at = word.find("FOLDER"); at != std::string::npos) word.replace(at, 6, run.folder().string());
    extra.push_back(word);
  }
  std::string says = GetParam().says;
  if (std::size_t at = says.find("FOLDER"); at != std::string::npos) says.replace(at, 6, run.folder().string());
  RunResult r = run.Run(GetParam().keys, extra);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_THAT(r.err, StartsWith("dsa98: "));
  EXPECT_THAT(r.err, HasSubstr(says));
  // The search starts at 1 to pass over the name at position 0, which the StartsWith check
  // requires.
  EXPECT_EQ(r.err.find("dsa98:", 1), std::string::npos) << r.err;  // the name once
  // The first newline must also be the last character. Empty output would pass here, as both sides
  // become npos, but StartsWith has failed it by then.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;           // one line
}

// Row names become test names, so they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Runs, HostFailures,
    ::testing::Values(
        HostFailure{"BadValue", {}, {"--sweeps", "0"}, "--sweeps 0: must be a whole number from 1 to 2147483647"},
        HostFailure{"OptionWithOneDash", {}, {"-sweeps", "5"}, "unknown option -sweeps"},
        HostFailure{"NoWorkFolder", {}, {"--workdir", "FOLDER/none"}, "/none: no such folder"},
        HostFailure{"ScaleOutOfRange", {}, {"--scale", "9"}, "--scale 9: must be a whole number from 1 to 8"},
        HostFailure{"NoTerminal", {}, {"--display", "terminal"}, "cannot use the terminal: no terminal"},
        HostFailure{"NoParallelPort", {}, {"--rf", "ppdev:FOLDER/parport0"}, "cannot open the parallel port"},
        HostFailure{"VirtualClockOnAParallelPort",
                    {},
                    {"--rf", "ppdev:FOLDER/parport0", "--clock", "virtual"},
                    "--clock virtual cannot drive a real parallel port"},
        HostFailure{"BadScene", {}, {"--scene", "FOLDER/bad.scene"}, "bad.scene line 2: unknown word \"frobnicate\""},
        HostFailure{"NoKeyScript", {}, {"--keys", "FOLDER/none.keys"}, "cannot read the key script"},
        HostFailure{"BadKeyScript", {"500", "100", "{foo}8"}, {}, "line 3: unknown key {foo}"},
        HostFailure{"KeyScriptUsedUpAtAPrompt", {"500"}, {}, "no line left for the number prompt"},
        HostFailure{"PortLogNotWritable", {}, {"--port-log", "FOLDER/none/ports.log"}, "--port-log"},
        HostFailure{"NoReference", {}, {"--reference", "FOLDER/none.csv"}, "reference FOLDER/none.csv: No such file"},
        HostFailure{"ReferenceOfNoKnownKind", {}, {"--reference", "FOLDER/bad.scene"}, "neither a CSV of dsa98 nor a TEST.PRN"},
        HostFailure{"CsvInNoFolder", {}, {"--csv", "FOLDER/none/sweep.csv"}, "--csv FOLDER/none/sweep.csv: no such folder"},
        HostFailure{"CsvNotWritable",
                    {"500", "100"},
                    {"--sweeps", "2", "--csv", "FOLDER"},
                    "Is a directory (--csv is not written any more)"},
        HostFailure{"ScreenshotNotWritable",
                    {"500", "100"},
                    {"--sweeps", "1", "--screenshot", "FOLDER/none/shot.png"},
                    "cannot create the screenshot"}),
    [](const ::testing::TestParamInfo<HostFailure>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dsa98::e2e
