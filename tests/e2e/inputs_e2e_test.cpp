// The program's inputs: BASE.DAT, the scene and the key script are read only from regular files,
// never waited for and bounded; what is wrong with them is told in one printable line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void MakeFifo(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

struct InputCase {
  const char* name;
  // Prepares the folder; returns the options of the run.
  std::function<std::vector<std::string>(WorkFolder&)> prepare;
  int status;
  const char* says;  // on stderr (status 2) or on the screen (status 1)
  LiveOptions options{};
};
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class Inputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(Inputs, AreRefusedAtOnceWithTheirReason) {
  const InputCase& c = GetParam();
  WorkFolder work("500\n100\nx\n");
  std::vector<std::string> extra = c.prepare(work);
  extra.insert(extra.end(), {"--sweeps", "1", "--text-dump", work.At("screen.txt")});
  LiveRun run(work.Args(extra), work.path(), c.options);
  ASSERT_EQ(run.Wait(std::chrono::seconds(30)), c.status) << run.err();
  if (c.status == 2) {
    EXPECT_THAT(run.err(), StartsWith("dsa98: "));
    EXPECT_THAT(run.err(), HasSubstr(c.says));
    EXPECT_EQ(run.err().find('\n'), run.err().size() - 1) << run.err();
    EXPECT_EQ(run.err().find('\x1b'), std::string::npos) << run.err();
  } else {
    EXPECT_THAT(work.dir.Read("screen.txt"), HasSubstr(c.says));
  }
}

LiveOptions StandardInputFrom(const std::string& file) {
  LiveOptions options;
  options.inputFile = file;
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Inputs,
    ::testing::Values(
        // A FIFO used to block the open for ever; now it is the file-access error of the report.
        InputCase{"BaseDatAFifo",
                  [](WorkFolder& w) {
                    MakeFifo(w.path() / "BASE.DAT");
                    return std::vector<std::string>{};
                  },
                  1, "(ERR=75)"},
        InputCase{"SceneAFifo",
                  [](WorkFolder& w) {
                    MakeFifo(w.path() / "fifo");
                    return std::vector<std::string>{"--scene", w.At("fifo")};
                  },
                  2, "fifo: it is a FIFO, not a regular file"},
        InputCase{"KeyScriptAFifo",
                  [](WorkFolder& w) {
                    MakeFifo(w.path() / "keys.txt");
                    return std::vector<std::string>{};
                  },
                  2, "cannot read the key script"},
        InputCase{"SceneAFolder", [](WorkFolder& w) { return std::vector<std::string>{"--scene", w.path().string()}; },
                  2, "it is a folder"},
        InputCase{"SceneADevice", [](WorkFolder&) { return std::vector<std::string>{"--scene", "/dev/zero"}; }, 2,
                  "cannot read the scene /dev/zero: it is a device, not a regular file"},
        InputCase{"KeyScriptADevice",
                  [](WorkFolder& w) {
                    fs::remove(w.path() / "keys.txt");
                    fs::create_symlink("/dev/zero", w.path() / "keys.txt");
                    return std::vector<std::string>{};
                  },
                  2, "it is a device, not a regular file"},
        InputCase{"KeyScriptOnStandardInputWithoutEnd",
                  [](WorkFolder&) { return std::vector<std::string>{"--keys", "-"}; }, 2,
                  "the key script on standard input: it is larger than 16 MiB", StandardInputFrom("/dev/zero")},
        // A 10 MB line used to cost some 880 MB.
        InputCase{"KeyScriptWithAHugeLine",
                  [](WorkFolder& w) {
                    w.dir.Write("keys.txt", std::string(10'000'000, '5') + "\n");
                    return std::vector<std::string>{};
                  },
                  2, "keys.txt, line 1: longer than 4096 bytes"},
        InputCase{"KeyScriptMalformedUtf8",
                  [](WorkFolder& w) {
                    w.dir.Write("keys.txt", "500\n\xC0\xAF\n");
                    return std::vector<std::string>{};
                  },
                  2, "keys.txt, line 2: malformed UTF-8"},
        InputCase{"SceneWordWithEscapeBytes",
                  [](WorkFolder& w) {
                    w.dir.Write("bad.scene", "\x1b[2J\x1b]0;owned\x07 1\n");
                    return std::vector<std::string>{"--scene", w.At("bad.scene")};
                  },
                  2, "line 1: unknown word \"\\x1B[2J\\x1B]0;owned\\x07\""}),
    [](const auto& info) { return std::string(info.param.name); });

// BASE.DAT a FIFO in the terminal: the report is shown (the screen used to stay blank, the
// program hanging in the open) and a key ends the run.
TEST(Inputs, ABaseDatFifoIsReportedInTheTerminal) {
  WorkFolder work("");
  MakeFifo(work.path() / "BASE.DAT");
  LiveOptions options;
  options.terminal = true;
  LiveRun run({"--display", "terminal", "--workdir", work.path().string()}, work.path(), options);
  ASSERT_TRUE(run.WaitForTerminal("(ERR=75)"));
  run.Type("x");
  EXPECT_EQ(run.Wait(), 1) << run.err();
}

TEST(Inputs, AKeyScriptFromAPipeStillWorks) {
  WorkFolder work("");
  LiveOptions options;
  options.input = "500\n100\n";
  LiveRun run(work.Args({"--keys", "-", "--sweeps", "1"}), work.path(), options);
  EXPECT_EQ(run.Wait(), 0) << run.err();
}

// A pipe whose writer never ends it: the break or a termination still ends the wait.
TEST(Inputs, ASignalEndsTheWaitForAKeyScriptOnStandardInput) {
  for (int signal : {SIGINT, SIGTERM}) {
    WorkFolder work("");
    LiveOptions options;
    options.inputStaysOpen = true;
    LiveRun run(work.Args({"--keys", "-"}), work.path(), options);
    run.Type("500\n");
    run.Signal(signal);
    EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 128 + signal);
  }
}

// A line for the number prompt beyond its 255 bytes is told, once, with the line's number.
TEST(Inputs, AnEntryLongerThanThePromptHoldsIsTold) {
  WorkFolder work(std::string(300, '0') + "\n100\n");
  LiveRun run(work.Args({"--sweeps", "1"}), work.path());
  EXPECT_EQ(run.Wait(), 0) << run.err();
  EXPECT_EQ(run.err(), "dsa98: " + work.At("keys.txt") +
                           ", line 1: the number prompt holds 255 bytes; the rest of the line was not taken\n");
}

}  // namespace
}  // namespace dsa98::e2e
