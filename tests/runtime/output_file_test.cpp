// Outputs written beside their target and renamed over it, links followed, devices and FIFOs
// written in place: whatever happens, nothing the program did not create is removed or replaced.
#include "runtime/output_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/temporary_file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

namespace fs = std::filesystem;
using testing::InChild;
using testing::TempFolder;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(OutputFile, ANewFileAppearsOnlyWhenCommitted) {
  TempFolder folder;
  OutputFile file;
  ASSERT_FALSE(file.Open(folder.path() / "out.txt"));
  ASSERT_FALSE(file.Write("abc"));
  EXPECT_FALSE(fs::exists(folder.path() / "out.txt"));
  ASSERT_FALSE(file.Commit());
  EXPECT_EQ(folder.Read("out.txt"), "abc");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, AnOldFileStaysWholeUntilCommittedAndKeepsItsPermissions) {
  TempFolder folder;
  folder.Write("out.txt", "old");
  fs::permissions(folder.path() / "out.txt", fs::perms(0640));
  {
    OutputFile abandoned;
    ASSERT_FALSE(abandoned.Open(folder.path() / "out.txt"));
    ASSERT_FALSE(abandoned.Write("new"));
  }
  EXPECT_EQ(folder.Read("out.txt"), "old");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"out.txt"});

  ASSERT_FALSE(WriteOutputFile(folder.path() / "out.txt", "new"));
  EXPECT_EQ(folder.Read("out.txt"), "new");
  EXPECT_EQ(ModeOf(folder.path() / "out.txt"), 0640u);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"out.txt"});
}

// The link stays a link; the file it leads to is replaced, or created when there is none yet.
TEST(OutputFile, ALinkIsFollowedAndStays) {
  TempFolder folder;
  fs::create_directory(folder.path() / "real");
  folder.Write("real/out.txt", "old");
  fs::permissions(folder.path() / "real" / "out.txt", fs::perms(0600));
  fs::create_symlink("real/out.txt", folder.path() / "link");
  fs::create_symlink("link", folder.path() / "link2");
  fs::create_symlink("real/none.txt", folder.path() / "dangling");

  ASSERT_FALSE(WriteOutputFile(folder.path() / "link2", "new"));
  ASSERT_FALSE(WriteOutputFile(folder.path() / "dangling", "made"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link2"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "dangling"));
  EXPECT_EQ(folder.Read("real/out.txt"), "new");
  EXPECT_EQ(ModeOf(folder.path() / "real" / "out.txt"), 0600u);
  EXPECT_EQ(folder.Read("real/none.txt"), "made");
  EXPECT_EQ(Entries(folder.path() / "real"), (std::vector<std::string>{"none.txt", "out.txt"}));
}

TEST(OutputFile, ALoopOfLinksIsRefused) {
  TempFolder folder;
  fs::create_symlink("b", folder.path() / "a");
  fs::create_symlink("a", folder.path() / "b");
  EXPECT_EQ(WriteOutputFile(folder.path() / "a", "x").value(), ELOOP);
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"a", "b"}));
}

TEST(OutputFile, AFolderIsRefused) {
  TempFolder folder;
  fs::create_directory(folder.path() / "out");
  EXPECT_EQ(WriteOutputFile(folder.path() / "out", "x").value(), EISDIR);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"out"});
}

// As a user without privileges (root may write a read-only file), in a folder of that user's.
TEST(OutputFile, AFileThatMayNotBeWrittenIsRefused) {
  TempFolder folder;
  const fs::path mine = folder.path() / "mine";
  fs::create_directory(mine);
  folder.Write("mine/out.txt", "keep");
  fs::permissions(mine / "out.txt", fs::perms(0444));
  const auto user = testing::UnprivilegedUser({mine, mine / "out.txt"});
  EXPECT_EQ(InChild({.user = user}, [&] { return WriteOutputFile(mine / "out.txt", "x").message(); }),
            std::generic_category().message(EACCES));
  EXPECT_EQ(folder.Read("mine/out.txt"), "keep");
  EXPECT_EQ(Entries(mine), std::vector<std::string>{"out.txt"});
}

// While the new content is written, no one but its owner can open it (an open made then would
// read it later): a private file stays private, and even under umask 000 a new file is 0600
// until it is complete.
TEST(OutputFile, TheNewContentIsForItsOwnerAloneUntilCommitted) {
  TempFolder folder;
  folder.Write("private.csv", "old");
  fs::permissions(folder.path() / "private.csv", fs::perms(0600));
  const mode_t umask = ::umask(0);
  OutputFile replacing, creating;
  ASSERT_FALSE(replacing.Open(folder.path() / "private.csv"));
  ASSERT_FALSE(replacing.Write("# dsa98 sweep 783\n"));
  ASSERT_FALSE(creating.Open(folder.path() / "new.csv"));
  ASSERT_FALSE(creating.Write("# dsa98 sweep 1\n"));
  std::vector<fs::path> temporaries;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    if (IsTemporaryName(entry.path().filename().string())) temporaries.push_back(entry.path());
  ASSERT_EQ(temporaries.size(), 2u);
  for (const fs::path& temporary : temporaries) {
    EXPECT_EQ(ModeOf(temporary), 0600u) << temporary;
    if (testing::CanActAsOtherUser()) {
      EXPECT_EQ(InChild({.user = testing::Nobody()},
                        [&] { return ::open(temporary.c_str(), O_RDONLY) < 0 ? std::string(std::strerror(errno)) : "read"; }),
                std::strerror(EACCES));
    }
  }
  ASSERT_FALSE(replacing.Commit());
  ASSERT_FALSE(creating.Commit());
  ::umask(umask);
  EXPECT_EQ(ModeOf(folder.path() / "private.csv"), 0600u);
  EXPECT_EQ(ModeOf(folder.path() / "new.csv"), 0666u);
}

// A run killed while it wrote leaves its temporary behind; the next run removes it, and only what
// is its own and no longer held.
TEST(RemoveStaleTemporaries, RemovesWhatAKilledRunLeftAndNothingElse) {
  TempFolder folder;
  const fs::path root = folder.path();
  folder.Write("TEST.PRN", "old");
  Temporary held;  // of a run still writing it
  ASSERT_FALSE(CreateTemporary(root, 0600, held));
  for (const char* name : {".TEST.PRN.1234abcd.tmp", ".dsa98-0123456789ABCDEF.tmp", "dsa98-0123456789abcdef.tmp",
                           ".dsa98-0123456789abcdef.tmp.bak"})
    folder.Write(name, "not of the program's names");
  fs::create_directory(root / ".dsa98-00000000000000aa.tmp");
  fs::create_symlink("TEST.PRN", root / ".dsa98-00000000000000bb.tmp");
  if (testing::CanActAsOtherUser()) {
    folder.Write(".dsa98-00000000000000cc.tmp", "another user's");
    testing::GiveTo(root / ".dsa98-00000000000000cc.tmp", testing::Nobody());
  }
  const std::vector<std::string> kept = Entries(root);

  ASSERT_EQ(InChild({}, [&] {
              OutputFile file;
              if (file.Open(root / "TEST.PRN") || file.Write(" 500\r\n")) return "not opened";
              ::_exit(0);  // as a killed run: no Commit, no Abandon
            }),
            "");
  folder.Write(".dsa98-output-Ab12Cd", "an earlier version's");
  ASSERT_EQ(Entries(root).size(), kept.size() + 2);

  EXPECT_EQ(RemoveStaleTemporaries(root, std::chrono::system_clock::now() - std::chrono::hours(1)), 0)
      << "written after that run started";
  // A run that starts a little later.
  const auto runStart = std::chrono::system_clock::now() + std::chrono::seconds(1);
  EXPECT_EQ(RemoveStaleTemporaries(root, runStart), 2);
  EXPECT_EQ(Entries(root), kept);
  EXPECT_EQ(folder.Read("TEST.PRN"), "old");
  ::close(held.fd);
  EXPECT_EQ(RemoveStaleTemporaries(root, runStart), 1) << "no longer held";
}

// A failure of the device itself (a full disk) leaves the device and the link as they were.
TEST(OutputFile, ADeviceIsWrittenInPlaceAndNeverRemoved) {
  TempFolder folder;
  fs::create_symlink("/dev/null", folder.path() / "null");
  fs::create_symlink("/dev/full", folder.path() / "full");
  EXPECT_FALSE(WriteOutputFile(folder.path() / "null", "x"));
  EXPECT_EQ(WriteOutputFile(folder.path() / "full", "x").value(), ENOSPC);
  EXPECT_EQ(WriteOutputFile("/dev/full", "x").value(), ENOSPC);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"full", "null"}));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "full"));
}

TEST(OutputFile, AFifoIsWrittenInPlaceAndOneWithoutAReaderIsRefusedAtOnce) {
  TempFolder folder;
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(WriteOutputFile(fifo, "x").value(), ENXIO);

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(WriteOutputFile(fifo, "through"));
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  EXPECT_EQ(std::string(got), "through");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"fifo"});
}

// A FIFO whose reader does not read: the write waits, and the flag ends the wait.
TEST(OutputFile, AWriteThatWaitsForItsReaderEndsWhenTheFlagIsSet) {
  TempFolder folder;
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // a reader that never reads
  ASSERT_GE(held, 0);
  const std::string chunk(4096, 'x');
  while (::write(held, chunk.data(), chunk.size()) > 0) {
  }
  StopFlag stop;
  stop.Request();
  EXPECT_FALSE(WriteOutputFile(folder.path() / "plain.txt", "a file never waits", &stop));
  EXPECT_EQ(WriteOutputFile(fifo, "x", &stop).value(), ECANCELED);
  ::close(held);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace dsa98
