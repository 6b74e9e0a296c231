// Before a run opens any output it has read its inputs and checked every option: a run refused for
// them has changed no file. An output that is the same file as an input, another output, BASE.DAT
// or TEST.PRN is refused. A standard stream that is closed at the start is not taken by a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/live_run.h"

extern char** environ;

namespace dsa98::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kKeys = "500\n100\n\n7\n";
const std::string kOld = "old content\n";

// The files a refused run must leave as they were.
std::vector<std::string> Unchanged(const WorkFolder& work) {
  std::vector<std::string> contents;
  for (const char* name : {"keys.txt", "BASE.DAT", "TEST.PRN", "old.log", "s.scene"}) contents.push_back(work.dir.Read(name));
  return contents;
}

// The arguments of the run and the message, with "@" for the work folder.
struct Clash {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // after "dsa98: "
  bool keysOnStandardInput = false;
};
void PrintTo(const Clash& clash, std::ostream* out) { *out << clash.name; }

std::string InFolder(std::string text, const std::string& dir) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

class Clashes : public ::testing::TestWithParam<Clash> {};

TEST_P(Clashes, AreRefusedBeforeAnyFileIsWritten) {
  const Clash& clash = GetParam();
  WorkFolder work(kKeys);
  work.dir.Write("TEST.PRN", kOld);
  work.dir.Write("old.log", kOld);
  work.dir.Write("s.scene", "seed 7\n");
  fs::create_hard_link(work.path() / "keys.txt", work.path() / "hard-link");
  fs::create_symlink("keys.txt", work.path() / "soft-link");
  const std::vector<std::string> before = Unchanged(work);
  const std::string dir = work.path().string();
  std::vector<std::string> args = {"--display", "headless", "--workdir", work.path().string(), "--sweeps", "1",
                                   "--port-log", work.At("old.log"), "--keys"};
  args.push_back(clash.keysOnStandardInput ? "-" : work.At("keys.txt"));
  for (const std::string& arg : clash.args) args.push_back(InFolder(arg, dir));
  LiveOptions options;
  if (clash.keysOnStandardInput) options.inputFile = work.At("keys.txt");
  LiveRun run(args, work.path(), options);
  EXPECT_EQ(run.Wait(), 2);
  EXPECT_EQ(run.err(), "dsa98: " + InFolder(clash.message, dir) + "\n");
  EXPECT_EQ(Unchanged(work), before);
  EXPECT_FALSE(fs::exists(work.path() / "a.csv"));
  EXPECT_THAT(work.Temporaries(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Clashes,
    ::testing::Values(
        Clash{"PortVcdOnTheKeyScript", {"--port-vcd", "@/keys.txt"},
              "--port-vcd @/keys.txt is the same file as --keys @/keys.txt, which it would overwrite"},
        Clash{"PortVcdOnTheScene", {"--scene", "@/s.scene", "--port-vcd", "@/./s.scene"},
              "--port-vcd @/./s.scene is the same file as --scene @/s.scene, which it would overwrite"},
        Clash{"PortVcdOnBaseDat", {"--port-vcd", "@/BASE.DAT"},
              "--port-vcd @/BASE.DAT is the same file as BASE.DAT in @, which it would overwrite"},
        Clash{"CsvOnBaseDat", {"--csv", "@/BASE.DAT"},
              "--csv @/BASE.DAT is the same file as BASE.DAT in @, which it would overwrite"},
        Clash{"TextDumpOnTestPrn", {"--text-dump", "@/TEST.PRN"},
              "--text-dump @/TEST.PRN is the same file as TEST.PRN in @, which it would overwrite"},
        Clash{"CsvOnAHardLinkOfTheKeyScript", {"--csv", "@/hard-link"},
              "--csv @/hard-link is the same file as --keys @/keys.txt, which it would overwrite"},
        Clash{"ScreenshotOnALinkToTheKeyScript", {"--screenshot", "@/soft-link"},
              "--screenshot @/soft-link is the same file as --keys @/keys.txt, which it would overwrite"},
        Clash{"TextDumpOnThePortLog", {"--text-dump", "@/old.log"},
              "--text-dump @/old.log is the same file as --port-log @/old.log, which it would overwrite"},
        Clash{"TwoOutputsOnANewFile", {"--csv", "@/a.csv", "--text-dump", "@/./a.csv"},
              "--text-dump @/./a.csv is the same file as --csv @/a.csv, which it would overwrite"},
        Clash{"CsvOnTheKeyScriptOnStandardInput", {"--csv", "@/keys.txt"},
              "--csv @/keys.txt is the same file as the key script on standard input, which it would overwrite",
              true}),
    [](const auto& info) { return std::string(info.param.name); });

// The null device, a terminal or a stream may be named by several outputs: each writes in place.
TEST(RunFiles, DevicesNamedTwiceAreNoClash) {
  WorkFolder work(kKeys);
  LiveRun run(work.Args({"--sweeps", "1", "--port-log", "/dev/null", "--text-dump", "/dev/null", "--screenshot",
                         "/dev/null", "--csv", "/dev/null"}),
              work.path());
  EXPECT_EQ(run.Wait(), 0) << run.err();
}

// An input that cannot be read, a scene that is malformed or a CSV folder that is not there is
// found before the port log is opened: the old log is not emptied.
TEST(RunFiles, InputsAndOptionsAreCheckedBeforeAnyOutputIsOpened) {
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--keys", "missing.keys"},
           {"--reference", "missing.csv"},
           {"--scene", "bad.scene"},
           {"--csv", "no-such-folder/s.csv"}}) {
    WorkFolder work(kKeys);
    work.dir.Write("old.log", kOld);
    work.dir.Write("bad.scene", "frobnicate 3\n");
    std::vector<std::string> args = work.Args({"--port-log", work.At("old.log"), "--port-vcd", work.At("new.vcd")});
    args.push_back(bad[0]);
    args.push_back(work.At(bad[1]));
    LiveRun run(args, work.path());
    EXPECT_EQ(run.Wait(), 2) << bad[0];
    EXPECT_EQ(work.dir.Read("old.log"), kOld) << bad[0];
    EXPECT_FALSE(fs::exists(work.path() / "new.vcd")) << bad[0];
  }
}

// A run killed where it stood (SIGKILL, a power cut) leaves its temporary behind; the next run
// removes those of the folders it writes to, and nothing else.
TEST(RunFiles, StaleTemporariesOfTheFoldersWrittenAreRemovedAtTheStart) {
  WorkFolder work(kKeys);
  fs::create_directory(work.path() / "csv");
  const std::string stale = ".dsa98-0123456789abcdef.tmp", other = ".dsa98-not-ours.tmp";
  for (const std::string folder : {"", "csv/"}) {
    for (const std::string& name : {stale, other}) {
      work.dir.Write(folder + name, "left behind");
      fs::last_write_time(work.path() / (folder + name), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
  }
  LiveRun run(work.Args({"--sweeps", "1", "--csv", work.At("csv/s.csv")}), work.path());
  EXPECT_EQ(run.Wait(), 0) << run.err();
  for (const fs::path& folder : {work.path(), work.path() / "csv"}) {
    EXPECT_FALSE(fs::exists(folder / stale)) << folder;
    EXPECT_TRUE(fs::exists(folder / other)) << folder;
  }
}

// With standard error closed, the first file the program opens would take its number, and its
// messages would be written into that file.
TEST(RunFiles, AClosedStandardErrorIsNotTakenByAnOutput) {
  WorkFolder work(kKeys);
  const std::vector<std::string> args = {DSA98_BINARY, "--display", "headless", "--workdir", work.path().string(),
                                         "--keys", work.At("keys.txt"), "--sweeps", "1", "--port-vcd",
                                         work.At("p.vcd"), "--csv", "/proc/no-such.csv"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);  // the CSV could not be written
  const std::string vcd = work.dir.Read("p.vcd");
  EXPECT_THAT(vcd, StartsWith("$"));
  EXPECT_THAT(vcd, Not(HasSubstr("dsa98:")));
}

}  // namespace
}  // namespace dsa98::e2e
