// Names and words the user gives may hold anything; what the program shows of them on stderr and
// in the terminal is made printable the one way the host errors are (\xNN for every byte a
// terminal would take as a command): no escape sequence of a folder's name retitles the terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <vector>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A folder name with a colour sequence and a byte that is no UTF-8.
const std::string kHostileName = "\x1b[31mRED\xff";
const std::string kShownName = "\\x1B[31mRED\\xFF";

// Every byte of the text is printable, or the end of a line.
::testing::AssertionResult Printable(const std::string& text) {
  for (unsigned char byte : text)
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte == 0xFF)
      return ::testing::AssertionFailure() << "raw byte " << static_cast<int>(byte) << " in: " << text;
  return ::testing::AssertionSuccess();
}

struct Shown {
  const char* name;
  std::string baseDat;           // in the hostile folder; empty: none
  std::vector<std::string> keys;  // the key script's lines
  std::vector<std::string> extra;
  std::string told;  // on stderr, with @ for the hostile folder's path as shown
};
void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.name; }

class ShownOnStderr : public ::testing::TestWithParam<Shown> {};

TEST_P(ShownOnStderr, IsPrintable) {
  const Shown& shown = GetParam();
  WorkFolder work("", false);
  const fs::path hostile = work.path() / kHostileName;
  fs::create_directory(hostile);
  if (!shown.baseDat.empty()) work.dir.Write(kHostileName + "/BASE.DAT", shown.baseDat);
  std::string keys;
  for (const std::string& line : shown.keys) keys += line + "\n";
  work.dir.Write("keys.txt", keys);
  std::vector<std::string> args = {"--display", "headless", "--workdir", hostile.string(), "--keys", work.At("keys.txt")};
  args.insert(args.end(), shown.extra.begin(), shown.extra.end());
  LiveRun run(args, work.path());
  run.Wait();
  const std::string err = run.err();
  EXPECT_TRUE(Printable(err));
  std::string told = shown.told;
  told.replace(told.find('@'), 1, work.path().string() + "/" + kShownName);
  EXPECT_THAT(err, HasSubstr(told));
}

std::string ShippedBaseDat() {
  std::ifstream in(fs::path(DSA98_EXAMPLES) / "BASE.DAT", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

INSTANTIATE_TEST_SUITE_P(
    Notes, ShownOnStderr,
    ::testing::Values(Shown{"ErrorOfAMissingFile", "", {"x"}, {}, "dsa98: error 53 (file not found): BASE.DAT in @"},
                      Shown{"RejectedBaseDat", std::string(120, '0') + "\r\n", {"x"}, {}, "BASE.DAT in @ was rejected"},
                      Shown{"SnapshotAndScreenshotNotes", ShippedBaseDat(), {"500", "100", "{f8}{f12}"}, {"--sweeps", "2"},
                            "dsa98: CSV snapshot @/dsa98-"}),
    [](const auto& info) { return std::string(info.param.name); });

// A NUL in a word of a scene would cut the message short where it stands.
TEST(Escaping, ANulInASceneWordIsShownAndDoesNotCutTheMessage) {
  WorkFolder work("500\n100\n");
  work.dir.Write("nul.scene", std::string("seed 7\nfro\0b 3\n", 16));
  LiveRun run(work.Args({"--scene", work.At("nul.scene")}), work.path());
  EXPECT_EQ(run.Wait(), 2);
  EXPECT_EQ(run.err(), "dsa98: scene " + work.At("nul.scene") + " line 2: unknown word \"fro\\x00b\"\n");
}

// The help names the CSV and the work folder (so does the readout, on the rows below the screen):
// in the terminal as text, never as the terminal's commands.
TEST(Escaping, TheTerminalShowsNamesAsText) {
  WorkFolder work("");
  fs::create_directory(work.path() / kHostileName);
  work.dir.Write(kHostileName + "/BASE.DAT", ShippedBaseDat());
  const std::string csv = (work.path() / "\x1b]2;HACKED\a.csv").string();
  LiveOptions options;
  options.terminal = true;
  LiveRun run({"--display", "terminal", "--workdir", (work.path() / kHostileName).string(), "--csv", csv}, work.path(),
              options);
  ASSERT_TRUE(run.WaitForTerminal("Center MHz"));
  run.Type("500\r100\r");
  ASSERT_TRUE(run.WaitForTerminal("Zspan"));
  run.Type("\x1bOP");  // F1
  EXPECT_TRUE(run.WaitForTerminal("\\x1B]2;HACKED\\x07.csv"));
  // The row ends at the 80th column, within the folder's name.
  EXPECT_TRUE(run.WaitForTerminal("go to " + (work.path() / "\\x1B").string()));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(), 143);
  EXPECT_THAT(run.terminalOutput(), Not(HasSubstr("\x1b]2;")));
  EXPECT_THAT(run.terminalOutput(), Not(HasSubstr("\x1b[31mRED")));
}

}  // namespace
}  // namespace dsa98::e2e
