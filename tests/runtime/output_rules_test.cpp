// The rules of every output file in one table. Each case sets up a folder (files, links, their
// owners and modes, what the streams go to), then writes "new\n" (or asks whether two names are
// the same file) in a child process, as this user or as another one, and checks what the folder
// holds afterwards. The cases of other users run where the test runs as root (in CI); elsewhere
// they are skipped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/file_identity.h"
#include "runtime/output_file.h"
#include "runtime/output_target.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

namespace fs = std::filesystem;
using testing::ChildSetup;
using testing::GiveTo;
using testing::InChild;
using testing::Nobody;
using testing::TempFolder;

// The word an act returns on success; on failure it returns the error's message instead, so one
// string comparison covers both results.
const std::string kWritten = "written";

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, not an error. Links are followed, so the content is that of the file at the end of
// the chain.
std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Creates the file or empties an existing one. The unnamed stream closes at the end of its
// statement, so the bytes are out before the mode is set; setting the mode separately keeps the
// umask from narrowing it and allows set-id bits such as 06755.
void Put(const fs::path& path, const std::string& bytes, unsigned mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path, fs::perms(mode));
}

// Uses lstat, so a link is described itself and not its target. A failed call marks the test as
// failed and returns a zeroed struct, so the checks that follow still run.
struct stat Info(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// The mask drops the file type and keeps set-id and sticky bits along with the permissions:
// 0104755 becomes 04755.
unsigned ModeOf(const fs::path& path) { return Info(path).st_mode & 07777; }

// The mode is set after creation and after any change of owner, because mkdir applies the umask: a
// requested 01777 has to arrive whole. Passing toNobody needs the right to give files away, so
// cases that use it set otherUsers.
fs::path Folder(const fs::path& path, unsigned mode, bool toNobody = false) {
  fs::create_directory(path);
  if (toNobody) GiveTo(path, Nobody());
  fs::permissions(path, fs::perms(mode));
  return path;
}

// Directory order is unspecified, hence the sort before comparing with a fixed list. Names
// beginning with a dot are listed too, so a temporary left behind makes the comparison fail.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Expected outcomes are message texts because the child hands its result back as a string, where
// the error code itself is lost.
std::string Refused(OutputRefusal refusal) { return MakeOutputRefusal(refusal).message(); }
std::string SystemSays(int errnoValue) { return std::generic_category().message(errnoValue); }

// "{pid}" is the writer's process, "{parent}" the test's, "{held}" the descriptor the test holds.
std::string Expanded(std::string text, int held) {
  // Searches from the start again after each replacement. That ends because the inserted numbers
  // never contain the word being sought.
  auto replace = [&text](const std::string& word, const std::string& by) {
    for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), by);
  };
  // Process numbers are looked up when the act runs, thus in the child: for a writer numbered
  // 4321, "/proc/{pid}/fd/1" becomes "/proc/4321/fd/1". Expanding while the table is built would
  // give the test's own number.
  replace("{pid}", std::to_string(::getpid()));
  replace("{parent}", std::to_string(::getppid()));
  replace("{held}", std::to_string(held));
  return text;
}

// Absolute names such as "/dev/full" stand as they are; others are taken from the case's folder.
fs::path Under(const fs::path& root, const std::string& name) { return name.starts_with("/") ? fs::path(name) : root / name; }

// What a case does in the child, given the folder and the descriptor the test holds.
using Act = std::function<std::string(const fs::path& root, int held)>;

// Only describes the write: the target is copied into the returned function, which runs later in
// the child, where the placeholders can be filled in.
Act Replace(const std::string& target) {
  return [target](const fs::path& root, int held) {
    std::error_code error = WriteOutputFile(Under(root, Expanded(target, held)), "new\n");
    return error ? error.message() : kWritten;
  };
}

// Appends the name the file really got to the outcome, so a case can tell "written shot.png" from
// "written shot-2.png" when the wanted name was taken.
Act CreateNew(const std::string& name) {
  return [name](const fs::path& root, int) {
    fs::path placed;
    std::error_code error = WriteNewOutputFile(root, name, "new\n", placed);
    return error ? error.message() : kWritten + " " + placed.filename().string();
  };
}

// Compares two names without opening them here; either may be missing or a dangling link.
Act Same(const std::string& a, const std::string& b) {
  return [a, b](const fs::path& root, int) { return SameFile(Under(root, a), Under(root, b)) ? "same" : "different"; };
}

// Compares a name with a descriptor already open, for an input that is known by its descriptor and
// not by its path.
Act SameAsOpen(const std::string& a, const std::string& opened) {
  return [a, opened](const fs::path& root, int) {
    const int fd = ::open((root / opened).c_str(), O_RDONLY);
    const bool same = SameFile(Under(root, a), fd);
    ::close(fd);
    return same ? "same" : "different";
  };
}

// One row of the table. The defaults let a case state just what differs from the usual, but
// designated initialisers must follow the order of these members, so moving a member breaks the
// rows that name it out of turn.
struct RuleCase {
  std::string name = {};
  std::function<void(const fs::path& root)> arrange = {};
  Act act = {};
  // Compared whole with what the act returns: the success word, an error message, or "same" and
  // "different".
  std::string outcome = {};
  // Runs in the test process after the child has answered, so it can look into folders that the
  // writer itself could not read. May be left empty.
  std::function<void(const fs::path& root)> check = {};
  bool otherUsers = false;     // files of another user, or a writer that is another user: root only
  bool writerIsOther = false;  // the act runs as "nobody"
  // Set in the child, so the umask of the test process stays as it is.
  mode_t umask = 022;
  bool streamsToLog = false;   // the writer's standard output and error append to "stream.log"
  bool inputFromLog = false;   // the writer's standard input reads "stream.log"
  std::string held = {};       // a file the test holds open for writing (at its start) meanwhile
};

// GoogleTest finds this by its name and argument type and shows the case's name in failure
// messages instead of the bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

// Holds no state: each case makes its own folder in the test body, so cases cannot affect one
// another through it.
class OutputRules : public ::testing::TestWithParam<RuleCase> {};

// Order matters: the folder is arranged first, then the held file is opened, then the child acts,
// and the checks look at what is left.
TEST_P(OutputRules, Hold) {
  const RuleCase& c = GetParam();
  // Comes before the folder is made, as arranging such a case would already need to change owners.
  if (c.otherUsers && !testing::CanActAsOtherUser()) GTEST_SKIP() << "needs root to act as another user";
  TempFolder folder;
  const fs::path root = folder.path();
  if (c.arrange) c.arrange(root);
  // Opened after arranging, since the file must exist by then. There is neither O_APPEND nor
  // O_TRUNC, so the descriptor stands at offset 0 over the old content: a write at that position
  // would overwrite it. An empty name gives -1, which no case without a held file uses.
  const int held = c.held.empty() ? -1 : ::open((root / c.held).c_str(), O_WRONLY | O_CLOEXEC);
  ChildSetup setup;
  if (c.writerIsOther) setup.user = Nobody();
  setup.umask = c.umask;
  if (c.streamsToLog) setup.streams = root / "stream.log";
  if (c.inputFromLog) setup.input = root / "stream.log";
  setup.privateDev = true;
  // The act runs in the child under the chosen user, umask and streams; its returned text comes
  // back here. The held descriptor stays open in this process meanwhile, so that
  // /proc/{parent}/fd/{held} has something to lead to.
  const std::string outcome = InChild(setup, [&] { return c.act(root, held); });
  if (held >= 0) ::close(held);
  // The child can answer that it was skipped, which is not an outcome to compare. The held
  // descriptor is closed before this return.
  if (outcome == testing::kSkipped) GTEST_SKIP() << outcome;
  // A mismatch does not stop the test, so the check below still reports the state of the folder.
  EXPECT_EQ(outcome, c.outcome);
  if (c.check) c.check(root);
}

// "old\n" and "new\n" are both four bytes, so a write at the start would leave exactly "new\n",
// and so would emptying the file first. Appending alone gives both lines.
void Log(const fs::path& root) { Put(root / "stream.log", "old\n"); }
// The list of entries also shows that no temporary stayed behind and that no file was made under
// the target's name.
void LogGotTheNewLineAfterTheOld(const fs::path& root) {
  EXPECT_EQ(Content(root / "stream.log"), "old\nnew\n");
  EXPECT_EQ(Entries(root), std::vector<std::string>{"stream.log"});
}

// A shared folder as /tmp is, and a private one of root's beside it with a file that matters.
void SharedAndPrivate(const fs::path& root) {
  Folder(root / "shared", 01777);
  Folder(root / "private", 0700);
  Put(root / "private" / "important", "secret\n", 0600);
}
// The target text is stored as given and resolved from the link's own folder, which is why links
// in "shared" start with "../". It need not exist, which the dangling cases use.
void PlantedLink(const fs::path& root, const std::string& name, const std::string& to, bool byNobody) {
  fs::create_symlink(to, root / name);
  if (byNobody) GiveTo(root / name, Nobody());
}
// Proves that the link was followed to its end: the bytes arrived in the private file itself.
void ImportantGotTheNewContent(const fs::path& root) { EXPECT_EQ(Content(root / "private" / "important"), "new\n"); }

// Both output streams append to the log, so one expectation fits targets that name either of them.
// The target "stream.log" is an ordinary path, yet it has to be recognised as the file the stream
// is on and appended to, not replaced.
RuleCase StreamCase(std::string name, std::string target) {
  return {.name = std::move(name),
          .arrange = Log,
          .act = Replace(std::move(target)),
          .outcome = kWritten,
          .check = LogGotTheNewLineAfterTheOld,
          .streamsToLog = true};
}

// The mode expected is 0666 without the bits of the umask: 022 gives 0644 and 077 gives 0600. The
// name and mode are copied into the check, which outlives this call.
RuleCase UmaskCase(std::string name, Act act, std::string outcome, std::string made, mode_t umask, unsigned mode) {
  return {.name = std::move(name),
          .act = std::move(act),
          .outcome = std::move(outcome),
          .check =
              [made, mode](const fs::path& root) {
                EXPECT_EQ(ModeOf(root / made), mode);
                EXPECT_EQ(Content(root / made), "new\n");
              },
          .umask = umask};
}

// The acts are built here in the test process but run in the child. The function at the end turns
// each case's name into part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputRules,
    ::testing::Values(
        // Streams: written where the stream stands, never emptied or replaced.
        StreamCase("DevStdout", "/dev/stdout"), StreamCase("DevStderr", "/dev/stderr"),
        StreamCase("DevFd", "/dev/fd/1"), StreamCase("ProcSelfFd", "/proc/self/fd/2"),
        StreamCase("ProcPidFd", "/proc/{pid}/fd/1"), StreamCase("TheFileStandardOutputIsOn", "stream.log"),
        RuleCase{.name = "ALinkToDevStdout",
                 .arrange =
                     [](const fs::path& root) {
                       Log(root);
                       // Two steps lead to the stream: this link, then /dev/stdout itself.
                       fs::create_symlink("/dev/stdout", root / "out");
                     },
                 .act = Replace("out"),
                 .outcome = kWritten,
                 .check =
                     [](const fs::path& root) {
                       // The shared log check does not fit here, as it expects the log to be the
                       // sole entry and this folder also holds "out".
                       EXPECT_EQ(Content(root / "stream.log"), "old\nnew\n");
                       EXPECT_TRUE(fs::is_symlink(root / "out"));
                     },
                 .streamsToLog = true},
        // The test holds the log open at its start: another process's stream is appended to.
        RuleCase{.name = "AnotherProcessesDescriptorIsAppendedTo",
                 .arrange = Log,
                 .act = Replace("/proc/{parent}/fd/{held}"),
                 .outcome = kWritten,
                 .check = LogGotTheNewLineAfterTheOld,
                 .held = "stream.log"},
        RuleCase{.name = "AStreamOpenForReadingOnlyIsRefused",
                 .arrange = Log,
                 .act = Replace("/dev/stdin"),
                 .outcome = SystemSays(EBADF),
                 .check = [](const fs::path& root) { EXPECT_EQ(Content(root / "stream.log"), "old\n"); },
                 .inputFromLog = true},
        RuleCase{.name = "AFullDeviceFailsAndStays",
                 .act = Replace("/dev/full"),
                 .outcome = SystemSays(ENOSPC),
                 .check = [](const fs::path&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},

        // The same file as an input: by inode, or by the path once resolved.
        RuleCase{.name = "AHardLinkOfAnInput",
                 .arrange =
                     [](const fs::path& root) {
                       Put(root / "keys.txt", "500\n");
                       // Two names for one inode: comparing resolved paths would call them
                       // different, so the inode has to decide.
                       fs::create_hard_link(root / "keys.txt", root / "out.csv");
                     },
                 .act = Same("out.csv", "keys.txt"),
                 .outcome = "same"},
        RuleCase{.name = "ALinkToAnOpenInput",
                 .arrange =
                     [](const fs::path& root) {
                       Put(root / "keys.txt", "500\n");
                       fs::create_symlink("keys.txt", root / "out.csv");
                     },
                 .act = SameAsOpen("out.csv", "keys.txt"),
                 .outcome = "same"},
        RuleCase{.name = "AnInputByAnotherWay",
                 .arrange =
                     [](const fs::path& root) {
                       Put(root / "keys.txt", "500\n");
                       // The folder must exist, or the system could not walk through "sub/.." to
                       // reach the file.
                       fs::create_directory(root / "sub");
                     },
                 .act = Same("sub/../keys.txt", "keys.txt"),
                 .outcome = "same"},
        RuleCase{.name = "ADanglingLinkAndTheFileItWouldMake",
                 .arrange = [](const fs::path& root) { fs::create_symlink("fresh.csv", root / "link.csv"); },
                 .act = Same("link.csv", "./fresh.csv"),
                 .outcome = "same"},
        RuleCase{.name = "AnotherFileOfTheSameContent",
                 .arrange =
                     [](const fs::path& root) {
                       // Equal bytes in two inodes: identity must not be judged by content.
                       Put(root / "a", "x");
                       Put(root / "b", "x");
                     },
                 .act = Same("a", "b"),
                 .outcome = "different"},
        RuleCase{.name = "AMissingFileAndAnExistingOne",
                 .arrange = [](const fs::path& root) { Put(root / "a", "x"); },
                 .act = Same("a", "b"),
                 .outcome = "different"},

        // Links in a shared sticky folder.
        RuleCase{.name = "ALinkOfAnotherUserInASharedFolderIsNotFollowed",
                 .arrange =
                     [](const fs::path& root) {
                       SharedAndPrivate(root);
                       // The writer here is root, who could write the private file, so ordinary
                       // permissions would not stop the write. The refusal has to come from who
                       // owns the link and where it lies.
                       PlantedLink(root, "shared/TEST.PRN", "../private/important", true);
                     },
                 .act = Replace("shared/TEST.PRN"),
                 .outcome = Refused(OutputRefusal::LinkOfAnotherUser),
                 .check =
                     [](const fs::path& root) {
                       // Neither end changed: the private file keeps its content, and the link's
                       // folder gained no temporary.
                       EXPECT_EQ(Content(root / "private" / "important"), "secret\n");
                       EXPECT_EQ(Entries(root / "shared"), std::vector<std::string>{"TEST.PRN"});
                     },
                 .otherUsers = true},
        RuleCase{.name = "ADanglingLinkOfAnotherUserThereMakesNothing",
                 .arrange =
                     [](const fs::path& root) {
                       SharedAndPrivate(root);
                       PlantedLink(root, "shared/s.csv", "../private/fresh", true);
                     },
                 .act = Replace("shared/s.csv"),
                 .outcome = Refused(OutputRefusal::LinkOfAnotherUser),
                 .check =
                     [](const fs::path& root) {
                       // Following the link would have created "fresh" here, as the target did not
                       // exist.
                       EXPECT_EQ(Entries(root / "private"), std::vector<std::string>{"important"});
                     },
                 .otherUsers = true},
        RuleCase{.name = "OurOwnLinkThereIsFollowed",
                 .arrange =
                     [](const fs::path& root) {
                       SharedAndPrivate(root);
                       // The same layout as the refused case, except that the link belongs to the
                       // writer.
                       PlantedLink(root, "shared/TEST.PRN", "../private/important", false);
                     },
                 .act = Replace("shared/TEST.PRN"),
                 .outcome = kWritten,
                 .check = ImportantGotTheNewContent,
                 .otherUsers = true},
        RuleCase{.name = "ALinkOfTheSharedFoldersOwnerIsFollowed",
                 .arrange =
                     [](const fs::path& root) {
                       SharedAndPrivate(root);
                       // The folder is sticky and open to all like "shared", but it belongs to the
                       // same user as the link, which is what makes the link acceptable.
                       Folder(root / "theirs", 01777, true);
                       PlantedLink(root, "theirs/TEST.PRN", "../private/important", true);
                     },
                 .act = Replace("theirs/TEST.PRN"),
                 .outcome = kWritten,
                 .check = ImportantGotTheNewContent,
                 .otherUsers = true},
        RuleCase{.name = "ALinkOfAnotherUserInAnOrdinaryFolderIsFollowed",
                 .arrange =
                     [](const fs::path& root) {
                       SharedAndPrivate(root);
                       // The link lies in the test's own folder instead of a sticky shared one, so
                       // its foreign owner does not matter.
                       PlantedLink(root, "TEST.PRN", "private/important", true);
                     },
                 .act = Replace("TEST.PRN"),
                 .outcome = kWritten,
                 .check = ImportantGotTheNewContent,
                 .otherUsers = true},

        // Files of other users.
        RuleCase{.name = "AFileOfAnotherUserInASharedFolderIsNotWritten",
                 .arrange =
                     [](const fs::path& root) {
                       Folder(root / "shared", 01777);
                       Put(root / "shared" / "TEST.PRN", "old\n");
                       GiveTo(root / "shared" / "TEST.PRN", Nobody());
                       // Set last, because Linux can clear set-id bits when the owner of a file
                       // changes. With write permission for everyone, the mode gives no reason for
                       // a refusal.
                       fs::permissions(root / "shared" / "TEST.PRN", fs::perms(06777));
                     },
                 .act = Replace("shared/TEST.PRN"),
                 .outcome = Refused(OutputRefusal::FileOfAnotherUser),
                 .check =
                     [](const fs::path& root) {
                       const fs::path file = root / "shared" / "TEST.PRN";
                       EXPECT_EQ(Content(file), "old\n");
                       // The set-id bits are still there, so the refusal came before any change to
                       // the file's mode.
                       EXPECT_EQ(ModeOf(file), 06777u);
                       EXPECT_EQ(Info(file).st_uid, Nobody().uid);
                       EXPECT_EQ(Entries(root / "shared"), std::vector<std::string>{"TEST.PRN"});
                     },
                 .otherUsers = true},
        RuleCase{.name = "AnotherUsersFileElsewhereKeepsItsOwnerGroupAndMode",
                 .arrange =
                     [](const fs::path& root) {
                       Put(root / "TEST.PRN", "old\n", 0640);
                       GiveTo(root / "TEST.PRN", Nobody());
                     },
                 .act = Replace("TEST.PRN"),
                 .outcome = kWritten,
                 .check =
                     [](const fs::path& root) {
                       // A file newly made by root would belong to root, so owner and group have
                       // to be carried over as well as the mode.
                       const struct stat info = Info(root / "TEST.PRN");
                       EXPECT_EQ(info.st_uid, Nobody().uid);
                       EXPECT_EQ(info.st_gid, Nobody().gid);
                       EXPECT_EQ(info.st_mode & 07777, 0640u);
                       EXPECT_EQ(Content(root / "TEST.PRN"), "new\n");
                     },
                 .otherUsers = true},
        // The other user may write root's file but cannot make a file of root's: written over.
        RuleCase{.name = "AFileWhoseOwnerCannotBeKeptIsWrittenOver",
                 .arrange =
                     [](const fs::path& root) {
                       // Anyone may create files here, so the folder does not prevent a
                       // replacement; what fails is giving the new file to root.
                       Folder(root / "open", 0777);
                       // These 35 bytes are longer than the 4 written, so a write without
                       // truncation would leave a tail of 31 bytes and fail the comparison.
                       Put(root / "open" / "TEST.PRN", "an old content longer than the new\n", 0666);
                     },
                 .act = Replace("open/TEST.PRN"),
                 .outcome = kWritten,
                 .check =
                     [](const fs::path& root) {
                       const struct stat info = Info(root / "open" / "TEST.PRN");
                       // Still root's: a file put in its place by the other user would carry that
                       // user's id.
                       EXPECT_EQ(info.st_uid, 0u);
                       EXPECT_EQ(info.st_mode & 07777, 0666u);
                       EXPECT_EQ(Content(root / "open" / "TEST.PRN"), "new\n");
                       EXPECT_EQ(Entries(root / "open"), std::vector<std::string>{"TEST.PRN"});
                     },
                 .otherUsers = true,
                 .writerIsOther = true},

        // Set-id bits.
        RuleCase{.name = "SetIdBitsAreNotCopied",
                 .arrange = [](const fs::path& root) { Put(root / "run", "old\n", 06755); },
                 .act = Replace("run"),
                 .outcome = kWritten,
                 .check =
                     [](const fs::path& root) {
                       // 06755 loses its two set-id bits and keeps the rest, 0755.
                       EXPECT_EQ(ModeOf(root / "run"), 0755u);
                       EXPECT_EQ(Content(root / "run"), "new\n");
                     }},
        RuleCase{.name = "SetIdBitsAreClearedWhenWrittenOver",
                 .arrange =
                     [](const fs::path& root) {
                       Put(root / "run", "o", 06755);
                       // The second name makes the write go into the existing inode, so here the
                       // bits must be taken off that inode instead of being left off a new file.
                       fs::create_hard_link(root / "run", root / "other");
                     },
                 .act = Replace("run"),
                 .outcome = kWritten,
                 .check =
                     [](const fs::path& root) {
                       EXPECT_EQ(ModeOf(root / "run"), 0755u);
                       // Reading through the other name confirms that the inode was kept and this
                       // was not a replacement.
                       EXPECT_EQ(Content(root / "other"), "new\n");
                     }},

        // Hard links: the inode stays, and every name reads the new content.
        RuleCase{.name = "AFileWithOtherHardLinksKeepsItsInode",
                 .arrange =
                     [](const fs::path& root) {
                       Put(root / "a.csv", "an old content longer than the new\n", 0640);
                       fs::create_hard_link(root / "a.csv", root / "b.csv");
                     },
                 .act = Replace("a.csv"),
                 .outcome = kWritten,
                 .check =
                     [](const fs::path& root) {
                       EXPECT_EQ(Content(root / "b.csv"), "new\n");
                       // Renaming a new file over "a.csv" would leave it with a single link, and
                       // "b.csv" would still read the old content.
                       EXPECT_EQ(Info(root / "a.csv").st_nlink, 2u);
                       EXPECT_EQ(ModeOf(root / "a.csv"), 0640u);
                       EXPECT_EQ(Entries(root), (std::vector<std::string>{"a.csv", "b.csv"}));
                     }},

        // A folder that may not be written.
        RuleCase{.name = "AWritableFileInAFolderThatMayNotBeWrittenIsWrittenOver",
                 .arrange =
                     [](const fs::path& root) {
                       Folder(root / "locked", 0755, true);
                       Put(root / "locked" / "TEST.PRN", "old\n", 0644);
                       // The writer owns the file and may write it with mode 0644, while the
                       // folder's mode 0555 keeps it from creating a temporary beside it.
                       GiveTo(root / "locked" / "TEST.PRN", Nobody());
                       fs::permissions(root / "locked", fs::perms(0555));
                     },
                 .act = Replace("locked/TEST.PRN"),
                 .outcome = kWritten,
                 .check =
                     [](const fs::path& root) {
                       EXPECT_EQ(Content(root / "locked" / "TEST.PRN"), "new\n");
                       // The fallback to writing in place leaves nothing else in the folder.
                       EXPECT_EQ(Entries(root / "locked"), std::vector<std::string>{"TEST.PRN"});
                     },
                 .otherUsers = true,
                 .writerIsOther = true},
        RuleCase{.name = "ANewFileInAFolderThatMayNotBeWrittenIsRefused",
                 .arrange = [](const fs::path& root) { Folder(root / "locked", 0555, true); },
                 .act = Replace("locked/TEST.PRN"),
                 .outcome = SystemSays(EACCES),
                 .check = [](const fs::path& root) { EXPECT_TRUE(fs::is_empty(root / "locked")); },
                 .otherUsers = true,
                 .writerIsOther = true},

        // New files honour the umask: an output that did not exist, and a new file in a folder.
        UmaskCase("ANewOutputUnderUmask000", Replace("new.csv"), kWritten, "new.csv", 0, 0666),
        UmaskCase("ANewOutputUnderUmask022", Replace("new.csv"), kWritten, "new.csv", 022, 0644),
        UmaskCase("ANewOutputUnderUmask077", Replace("new.csv"), kWritten, "new.csv", 077, 0600),
        UmaskCase("ANewFileInTheFolderUnderUmask000", CreateNew("shot.png"), kWritten + " shot.png", "shot.png", 0, 0666),
        UmaskCase("ANewFileInTheFolderUnderUmask022", CreateNew("shot.png"), kWritten + " shot.png", "shot.png", 022, 0644),
        UmaskCase("ANewFileInTheFolderUnderUmask077", CreateNew("shot.png"), kWritten + " shot.png", "shot.png", 077, 0600),
        RuleCase{.name = "ANewFileInTheFolderNeverReplaces",
                 .arrange = [](const fs::path& root) { Put(root / "shot.png", "old\n"); },
                 .act = CreateNew("shot.png"),
                 .outcome = kWritten + " shot-2.png",
                 .check =
                     [](const fs::path& root) {
                       // The name was taken, so the old file stays untouched and the new content
                       // goes to the first numbered name, which starts at 2.
                       EXPECT_EQ(Content(root / "shot.png"), "old\n");
                       EXPECT_EQ(Content(root / "shot-2.png"), "new\n");
                     }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dsa98
