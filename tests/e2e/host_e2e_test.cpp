// The host layer beside the real binary, headless: with host keys, --csv, the waterfall and a
// typed --center and --span the analyzer's screen, port log and TEST.PRN are byte for byte those
// of the run without them; the CSV's rows are TEST.PRN's values at their frequencies; the host
// key's CSV snapshot and screenshots land in the work folder; a CSV whose reader does not read
// holds up no sweep, only the end, and a termination ends that wait.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/live_run.h"
#include "e2e/run_binary.h"

namespace dsa98::e2e {
namespace {

using ::testing::HasSubstr;

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What the analyzer put out in a run: its screen (text and picture), its port log, its TEST.PRN.
struct AnalyzerOutputs {
  int status = -1;
  std::string screen, picture, ports, testPrn;
};

AnalyzerOutputs RunOnce(const std::vector<std::string>& keys, std::vector<std::string> extra) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  extra.insert(extra.end(), {"--screenshot", (run.folder() / "screen.png").string()});
  const RunResult r = run.Run(keys, extra);
  EXPECT_EQ(r.err.find("cannot"), std::string::npos) << r.err;
  return AnalyzerOutputs{r.status, r.textDump, Bytes(run.folder() / "screen.png"), r.portLog,
                         run.Exists("TEST.PRN") ? run.ReadFile("TEST.PRN") : "(none)"};
}

struct SameRun {
  const char* name;
  std::vector<std::string> plain, withHost;  // the key scripts
  std::vector<std::string> plainArgs, hostArgs;
};
void PrintTo(const SameRun& run, std::ostream* out) { *out << run.name; }

class HostLeavesTheAnalyzerAlone : public ::testing::TestWithParam<SameRun> {};

TEST_P(HostLeavesTheAnalyzerAlone, ScreenPortLogAndTestPrnAreByteIdentical) {
  const SameRun& c = GetParam();
  testing::TempFolder csvFolder;
  std::vector<std::string> hostArgs = c.hostArgs;
  hostArgs.insert(hostArgs.end(), {"--csv", (csvFolder.path() / "sweeps.csv").string(), "--average", "3", "--waterfall"});
  const AnalyzerOutputs plain = RunOnce(c.plain, c.plainArgs);
  const AnalyzerOutputs host = RunOnce(c.withHost, hostArgs);
  EXPECT_EQ(host.status, plain.status);
  EXPECT_EQ(host.screen, plain.screen);
  EXPECT_TRUE(host.picture == plain.picture) << "the screenshot differs";
  EXPECT_TRUE(host.ports == plain.ports) << "the port log differs";
  EXPECT_EQ(host.testPrn, plain.testPrn);
  EXPECT_TRUE(std::filesystem::exists(csvFolder.path() / "sweeps.csv"));
}

// Every host key in the polls, beside the analyzer's own keys; F1's help takes the key after it.
INSTANTIATE_TEST_SUITE_P(
    Runs, HostLeavesTheAnalyzerAlone,
    ::testing::Values(
        SameRun{"BatchWithEveryHostKey",
                {"500", "1000", "", "8", "2", "", "7"},
                {"500", "1000", "{f2}{f3}{f4}", "{alt+k}8{alt+right}{f9}", "{f5}{f6}{f6}2{f10}{alt+l}",
                 "{f1}x{f8}{f12}{alt+shift+left}{f7}", "7"},
                {},
                {}},
        SameRun{"SequentialBothWays",
                {"800", "12.4", ">", "", "U", "<", "7"},
                {"800", "12.4", ">{f2}", "{alt+left}{f12}", "{f1}{f1}U{f4}", "<{alt+,}{alt+.}", "7"},
                {},
                {}},
        SameRun{"Band1ToTheEndOfTheSweeps",
                {"1500", "1000", "", "+"},
                {"1500", "1000", "{f2}{f12}", "+{f8}"},
                {"--sweeps", "4", "--scene", DSA98_EXAMPLES "/scenes/band1.scene"},
                {"--sweeps", "4", "--scene", DSA98_EXAMPLES "/scenes/band1.scene"}},
        SameRun{"RestartAndReentry",
                {"500", "100", "9", "1500", "200", "0", "700", "50", "", "7"},
                {"500", "100", "9{f4}", "1500", "200", "0{f2}", "700", "50", "{f12}", "7"},
                {},
                {}},
        SameRun{"PauseAndSave", {"123.4567", "777", "P", "x", "r", "", "7"},
                {"123.4567", "777", "{f2}P", "x", "r", "{f12}", "7"},
                {},
                {}},
        // The first entry typed from the command line instead of the script.
        SameRun{"CenterAndSpanTyped", {"433.92", "100", "", "8", "7"}, {"", "8", "7"}, {},
                {"--center", "433.92", "--span", "100"}},
        SameRun{"CenterTypedSpanByTheScript", {"1000", "1e2", "", "7"}, {"1e2", "", "7"}, {}, {"--center", "1000"}}),
    [](const ::testing::TestParamInfo<SameRun>& info) { return std::string(info.param.name); });

TEST(HostCsvE2eTest, TheCsvRowsAreTestPrnsValuesAtTheirFrequencies) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  const std::string csvPath = (run.folder() / "sweeps.csv").string();
  // Sequential drawing gives column 0 its bar too; the keys move the plan between sweeps.
  const RunResult r = run.Run({"433.92", "100", ">", "6", "{f2}", "7"}, {"--csv", csvPath});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> prn = Lines(run.ReadFile("TEST.PRN"));
  const std::vector<std::string> csv = Lines(run.ReadFile("sweeps.csv"));
  ASSERT_EQ(prn.size(), 504u);
  ASSERT_EQ(csv.size(), 14u + 501u);
  EXPECT_EQ(csv[0], "# dsa98 sweep 4");
  // TEST.PRN's centre, span and bias, in the CSV's header.
  EXPECT_EQ(csv[2], "# center_mhz " + prn[0].substr(prn[0].find_first_not_of(' ')));
  EXPECT_EQ(csv[3], "# span_mhz " + prn[1].substr(prn[1].find_first_not_of(' ')));
  EXPECT_EQ(csv[4], "# bias " + prn[2].substr(prn[2].find_first_not_of(' ')));
  EXPECT_EQ(csv[13], "column,frequency_mhz,start_mhz,stop_mhz,trace,level_dbm,max_hold_dbm");
  // 100 MHz: 4 samples of 50 kHz a column; the column's frequency is one of its samples'.
  const double center = std::stod(prn[0]), span = std::stod(prn[1]);
  for (int column = 1; column <= 500; ++column) {
    std::istringstream row(csv[13 + 1 + column]);
    std::string field;
    std::vector<std::string> fields;
    while (std::getline(row, field, ',')) fields.push_back(field);
    ASSERT_EQ(fields.size(), 7u) << csv[14 + column];
    EXPECT_EQ(std::stoi(fields[0]), column);
    const double start = std::stod(fields[2]), stop = std::stod(fields[3]), mhz = std::stod(fields[1]);
    EXPECT_NEAR(start, center - span / 2 + span * column / 500, 0.0005) << "column " << column;
    EXPECT_NEAR(stop, start + 0.15, 0.0005) << "column " << column;
    EXPECT_GE(mhz, start - 0.0005);
    EXPECT_LE(mhz, stop + 0.0005);
    const double steps = (mhz - start) / 0.05;
    EXPECT_NEAR(steps, std::round(steps), 0.02) << "on a sample of the column " << column;
    EXPECT_EQ(std::stoi(fields[4]), std::stoi(prn[3 + column])) << "column " << column;
    EXPECT_GE(std::stod(fields[6]), std::stod(fields[5])) << "the max hold is no lower than the sweep";
  }
  int leftOver = 0;
  for (const auto& entry : std::filesystem::directory_iterator(run.folder()))
    leftOver += entry.path().filename().string().starts_with(".");
  EXPECT_EQ(leftOver, 0) << "no temporary file of the CSV is left";
}

TEST(HostCsvE2eTest, TheHostKeysSnapshotAndScreenshotsLandInTheWorkFolder) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  const RunResult r = run.Run({"500", "1000", "{f8}{f12}", "{alt+s}{alt+p}"}, {"--sweeps", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> csvs, pngs;
  for (const auto& entry : std::filesystem::directory_iterator(run.folder())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("dsa98-") && name.ends_with(".csv")) csvs.push_back(name);
    if (name.starts_with("dsa98-") && name.ends_with(".png")) pngs.push_back(name);
  }
  EXPECT_EQ(csvs.size(), 2u);
  EXPECT_EQ(pngs.size(), 4u) << "twice the screen alone and with the layer";
  EXPECT_THAT(r.err, HasSubstr("dsa98: CSV snapshot " + run.folder().string() + "/dsa98-"));
  EXPECT_THAT(r.err, HasSubstr("-layer.png"));
  // The snapshot holds the sweep before it: a CSV of 501 rows.
  EXPECT_EQ(Lines(run.ReadFile(csvs.front())).size(), 14u + 501u);
}

// The CSV a FIFO whose reader holds it open and reads nothing, its pipe full: the analyzer draws
// all its sweeps and writes its captures all the same, then the run waits for the CSV until
// SIGTERM ends the wait, which is told as a failed write. The analyzer had ended well, so the
// status is that of the failed output, not of the signal.
TEST(HostCsvE2eTest, AReaderThatDoesNotReadHoldsUpNoSweepOnlyTheEnd) {
  WorkFolder work("500\n100\n");
  const std::filesystem::path fifo = work.path() / "sweep.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  const std::string chunk(4096, 'x');
  while (::write(held, chunk.data(), chunk.size()) > 0) {
  }
  LiveRun run(work.Args({"--sweeps", "40", "--csv", fifo.string(), "--text-dump", work.At("screen.txt")}),
              work.path());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(work.path() / "screen.txt") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(work.path() / "screen.txt")) << "the sweeps waited for the CSV's reader";
  EXPECT_EQ(run.Wait(std::chrono::milliseconds(300)), -1) << "the end waits for the CSV";
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 2) << run.err();
  EXPECT_THAT(run.err(), HasSubstr("the wait for its reader was broken off (--csv is not written any more)"));
  EXPECT_THAT(work.dir.Read("screen.txt"), HasSubstr("Zspan= 100"));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  ::close(held);
}

}  // namespace
}  // namespace dsa98::e2e
