/*
 * Runs Files against real files in a temporary folder and checks the bytes left on disk, the lines
 * read back and the number of the fatal error raised. A channel is opened for input or output
 * first, then read or written by its number, and closing it is what commits an output. Until that
 * close an existing regular file in a writable folder keeps its old content, so abandoning the
 * output or destroying the Files object leaves it as it was. The last tests need no open channel:
 * they check how system errors map to fatal codes and how command-line words become one upper-case
 * Shift-JIS text.
 */
#include "runtime/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/program_end.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/file_size_limit.h"
#include "support/fatal_code.h"

namespace dsa98 {
namespace {

using testing::TempFolder;

using testing::FatalCodeOf;

// Sorted because directory_iterator gives its entries in no fixed order. Tests compare the whole
// list with the expected names, so a helper file left behind by an output fails them too.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// One input file as raw bytes and the lines that ReadLine must give for it, in order. The name
// becomes part of the test's name, so it has to be unique and made of letters and digits.
struct LinesCase {
  std::string name;
  std::string content;
  std::vector<std::string> lines;
};

class ReadLineTable : public ::testing::TestWithParam<LinesCase> {};

// Every line as expected, then fatal error 62 at the end of the file.
TEST_P(ReadLineTable, LinesThenEndOfFile) {
  TempFolder folder;
  folder.Write("BASE.DAT", GetParam().content);
  Files files(folder.path(), {});
  files.OpenForInput("BASE.DAT", 1);
  // A mismatch here does not stop the loop, so the later reads still run and the end-of-file check
  // below starts from the right place.
  for (const std::string& expected : GetParam().lines) EXPECT_EQ(files.ReadLine(1), expected);
  EXPECT_EQ(FatalCodeOf([&] { files.ReadLine(1); }), 62);
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// A CR ends a line and takes one directly following LF with it, while an LF elsewhere is text. So
// "a\r\r\n" gives "a" at the first CR and "" at the second, which swallows the LF, and "\n\r\n"
// gives one line holding the LF. A CR as the last byte starts no further empty line. NUL bytes are
// dropped, yet a file holding only a NUL still has one empty line, unlike an empty file, which
// fails with 62 at the first read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTable,
    ::testing::Values(
        LinesCase{"Empty", "", {}}, LinesCase{"CrLfAlone", "\r\n", {""}},
        LinesCase{"LfInsideStays", "AB\nCD\r\n", {"AB\nCD"}}, LinesCase{"LastLineWithoutCr", "1\r\nlast", {"1", "last"}},
        LinesCase{"CrAloneEndsALine", "a\rb\r\n\r\nc", {"a", "b", "", "c"}},
        LinesCase{"CrCrLf", "a\r\r\n", {"a", ""}}, LinesCase{"CrAtTheEnd", "a\r", {"a"}},
        LinesCase{"LfCrLf", "\n\r\n", {"\n"}}, LinesCase{"LeadingBlanksStayNulDropped", std::string("  x\0y\r\n", 7), {"  xy"}},
        LinesCase{"OnlyNul", std::string("\0", 1), {""}},
        LinesCase{"ShiftJisUnchanged", "\x8E\xFC\x94\x67\x90\x94\r\n", {"\x8E\xFC\x94\x67\x90\x94"}},
        LinesCase{"LongLine", Repeat('7', 300) + "\r\n", {Repeat('7', 300)}},
        LinesCase{"LongestText", Repeat('7', 32767), {Repeat('7', 32767)}},
        // The CR is the last byte of the first read chunk (64 KiB), its LF the first of the next.
        LinesCase{"CrLfAcrossReads",
                  Repeat('a', 30000) + "\r\n" + Repeat('b', 30000) + "\r\n" + Repeat('c', 5531) + "\r\nd",
                  {Repeat('a', 30000), Repeat('b', 30000), Repeat('c', 5531), "d"}}),
    [](const auto& info) { return info.param.name; });

// 32767 bytes is the longest line accepted, as the LongestText case shows; one byte more must
// raise 14 and not come back cut short.
TEST(ReadLine, LineLongerThanATextIsFatal14) {
  TempFolder folder;
  folder.Write("BASE.DAT", std::string(32768, 'x') + "\r\n");
  Files files(folder.path(), {});
  files.OpenForInput("BASE.DAT", 1);
  EXPECT_EQ(FatalCodeOf([&] { files.ReadLine(1); }), 14);
}

TEST(OpenForInput, MissingFileIs53MissingFolderIs76) {
  TempFolder folder;
  Files files(folder.path(), {});
  EXPECT_EQ(FatalCodeOf([&] { files.OpenForInput("BASE.DAT", 1); }), 53);
  Files nowhere(folder.path() / "no-such-folder", {});
  EXPECT_EQ(FatalCodeOf([&] { nowhere.OpenForInput("BASE.DAT", 1); }), 76);
  // A regular file standing where the folder should be counts as a missing path (76), not as a
  // missing file (53).
  folder.Write("FILE", "x");
  Files underAFile(folder.path() / "FILE", {});
  EXPECT_EQ(FatalCodeOf([&] { underAFile.OpenForInput("BASE.DAT", 1); }), 76);
}

// On Linux a plain read-only open of a folder succeeds, so the refusal cannot rest on the error
// from open alone.
TEST(OpenForInput, FolderOfThatNameIs75) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "BASE.DAT");
  Files files(folder.path(), {});
  EXPECT_EQ(FatalCodeOf([&] { files.OpenForInput("BASE.DAT", 1); }), 75);
}

TEST(Files, NamesThatLeaveTheFolderAre75) {
  TempFolder folder;
  Files files(folder.path(), {});
  // The empty name and the dot names would lead to a folder and not to a file in it. The backslash
  // is refused like the slash, although Linux allows it in a file name.
  for (const char* name : {"", ".", "..", "../BASE.DAT", "A/B", "A\\B"})
    EXPECT_EQ(FatalCodeOf([&] { files.OpenForOutput(name, 1); }), 75) << name;
  // The explicit length keeps the NUL and the "B" in the name. A plain literal would end at the
  // NUL and ask for the file "A", which is missing and would give 53.
  EXPECT_EQ(FatalCodeOf([&] { files.OpenForInput(std::string("A\0B", 3), 1); }), 75);
}

TEST(WriteText, BytesThenCrLf) {
  TempFolder folder;
  Files files(folder.path(), {});
  files.OpenForOutput("TEST.PRN", 1);
  files.WriteText(1, " 12");
  // An empty text still writes its line end, which gives the bare CR LF in the middle of the
  // expected bytes.
  files.WriteText(1, "");
  files.WriteText(1, "\x8E\xFC");
  files.CloseFile(1);
  EXPECT_EQ(folder.Read("TEST.PRN"), " 12\r\n\r\n\x8E\xFC\r\n");
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"TEST.PRN"});
}

TEST(OpenForOutput, ReplacesTheOldFileWhenClosed) {
  TempFolder folder;
  folder.Write("TEST.PRN", std::string(1000, 'o'));
  Files files(folder.path(), {});
  files.OpenForOutput("TEST.PRN", 1);
  EXPECT_EQ(folder.Read("TEST.PRN").size(), 1000u);  // the old file is whole until the close
  // Closing without a single write still commits, so the 1000 old bytes give way to an empty file.
  files.CloseFile(1);
  EXPECT_EQ(folder.Read("TEST.PRN"), "");
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"TEST.PRN"});
}

TEST(OpenForOutput, CloseAllFilesCommits) {
  TempFolder folder;
  Files files(folder.path(), {});
  files.OpenForOutput("TEST.PRN", 1);
  files.WriteText(1, "A");
  files.CloseAllFiles();
  // The second call finds no open channel and must do nothing: the text committed by the first has
  // to survive it.
  files.CloseAllFiles();
  files.CloseFile(1);  // not open: ignored
  EXPECT_EQ(folder.Read("TEST.PRN"), "A\r\n");
}

TEST(OpenForOutput, AbandonedSaveLeavesTheOldFileByteForByte) {
  TempFolder folder;
  const std::string old = "old\r\n\x8E\xFC\r\n";
  folder.Write("TEST.PRN", old);
  {
    Files files(folder.path(), {});
    files.OpenForOutput("TEST.PRN", 1);
    files.WriteText(1, "new");
    files.AbandonOutput();
    // Checked while the Files object still lives, so the clean folder is the work of AbandonOutput
    // and not of the destructor.
    EXPECT_EQ(folder.Read("TEST.PRN"), old);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"TEST.PRN"});
    files.CloseAllFiles();  // nothing left to commit
    // Abandoning also frees the channel, so a later write fails with 52 as on a channel that was
    // never opened.
    EXPECT_EQ(FatalCodeOf([&] { files.WriteText(1, "x"); }), 52);
  }
  EXPECT_EQ(folder.Read("TEST.PRN"), old);
}

TEST(OpenForOutput, DestructorAbandonsAnUnclosedOutput) {
  TempFolder folder;
  folder.Write("TEST.PRN", "old\r\n");
  {
    // The inner block ends without a close. Only the destructor runs then, and it must drop the
    // half-written text rather than commit it.
    Files files(folder.path(), {});
    files.OpenForOutput("TEST.PRN", 1);
    files.WriteText(1, "half");
  }
  EXPECT_EQ(folder.Read("TEST.PRN"), "old\r\n");
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"TEST.PRN"});
}

// A file size limit makes the writes fail the way a full disk does; the failure must surface
// as fatal error 61 and leave the old file whole.
TEST(WriteText, FailedWriteIsFatal61AndKeepsTheOldFile) {
  TempFolder folder;
  folder.Write("TEST.PRN", "old\r\n");
  Files files(folder.path(), {});
  files.OpenForOutput("TEST.PRN", 1);
  int code = 0;
  testing::WithFileSizeLimit(100, [&] {
    code = FatalCodeOf([&] {
      // Each line takes 32 bytes with its CR LF, so three lines make 96 and the fourth would pass
      // the limit of 100. The 20 lines come to 640 bytes, and the error has to come out of
      // WriteText, since no close is called inside the lambda.
      for (int i = 0; i < 20; ++i) files.WriteText(1, std::string(30, 'x'));
    });
  });
  EXPECT_EQ(code, 61);
  files.AbandonOutput();
  EXPECT_EQ(folder.Read("TEST.PRN"), "old\r\n");
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"TEST.PRN"});
}

TEST(OpenForOutput, KeepsThePermissionsOfTheOldFile) {
  TempFolder folder;
  folder.Write("TEST.PRN", "old");
  std::filesystem::permissions(folder.path() / "TEST.PRN", std::filesystem::perms(0640));
  Files files(folder.path(), {});
  files.OpenForOutput("TEST.PRN", 1);
  files.CloseFile(1);
  struct stat info;
  ASSERT_EQ(::stat((folder.path() / "TEST.PRN").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// TEST.PRN as a link: the link stays and the file it leads to is replaced, keeping that file's
// permissions (not the link's, not the program's default).
TEST(OpenForOutput, ALinkStaysAndTheFileItLeadsToIsReplaced) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "saved");
  folder.Write("saved/trace.prn", "old");
  std::filesystem::permissions(folder.path() / "saved" / "trace.prn", std::filesystem::perms(0600));
  // The link's target is relative, so it is resolved from the folder that holds the link and not
  // from the current directory.
  std::filesystem::create_symlink("saved/trace.prn", folder.path() / "TEST.PRN");
  Files files(folder.path(), {});
  files.OpenForOutput("TEST.PRN", 1);
  files.WriteText(1, " 500");
  files.CloseFile(1);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "TEST.PRN"));
  EXPECT_EQ(folder.Read("saved/trace.prn"), " 500\r\n");
  struct stat info;
  ASSERT_EQ(::stat((folder.path() / "saved" / "trace.prn").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No helper file may be left beside the real target either, which lies in another folder than
  // the link.
  EXPECT_EQ(FolderEntries(folder.path() / "saved"), std::vector<std::string>{"trace.prn"});
}

// A device is written in place: its failure is the file error, and the device stays.
TEST(OpenForOutput, ALinkToAFullDeviceIsError61AndStays) {
  TempFolder folder;
  std::filesystem::create_symlink("/dev/full", folder.path() / "TEST.PRN");
  Files files(folder.path(), {});
  // Opening the device succeeds. /dev/full refuses each write with ENOSPC, so the error first
  // shows at WriteText.
  files.OpenForOutput("TEST.PRN", 1);
  EXPECT_EQ(FatalCodeOf([&] { files.WriteText(1, " 500"); }), 61);
  files.AbandonOutput();
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "TEST.PRN"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"TEST.PRN"});
}

// As a user without privileges (root may write a read-only file), in a folder of that user's.
TEST(OpenForOutput, ReadOnlyTargetIs75) {
  TempFolder folder;
  const std::filesystem::path mine = folder.path() / "mine";
  std::filesystem::create_directory(mine);
  folder.Write("mine/TEST.PRN", "keep");
  std::filesystem::permissions(mine / "TEST.PRN", std::filesystem::perms(0444));
  const auto user = testing::UnprivilegedUser({mine, mine / "TEST.PRN"});
  // The open runs in a child process under the other user, so the test process keeps its own
  // rights. The code comes back as text, hence the comparison with "75".
  EXPECT_EQ(testing::InChild({.user = user},
                             [&] {
                               Files files(mine, {});
                               return std::to_string(FatalCodeOf([&] { files.OpenForOutput("TEST.PRN", 1); }));
                             }),
            "75");
  EXPECT_EQ(folder.Read("mine/TEST.PRN"), "keep");
}

TEST(OpenForOutput, FolderOfThatNameIs75) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "TEST.PRN");
  Files files(folder.path(), {});
  EXPECT_EQ(FatalCodeOf([&] { files.OpenForOutput("TEST.PRN", 1); }), 75);
}

TEST(OpenForOutput, MissingFolderOrAFileAsFolderIs76) {
  TempFolder folder;
  Files nowhere(folder.path() / "no-such-folder", {});
  EXPECT_EQ(FatalCodeOf([&] { nowhere.OpenForOutput("TEST.PRN", 1); }), 76);
  folder.Write("FILE", "x");
  Files underAFile(folder.path() / "FILE", {});
  EXPECT_EQ(FatalCodeOf([&] { underAFile.OpenForOutput("TEST.PRN", 1); }), 76);
  EXPECT_EQ(folder.Read("FILE"), "x");
}

// A user's folder that the user may not write: a new TEST.PRN cannot be made there (75), but one
// that the user may write is written over in place.
TEST(OpenForOutput, ReadOnlyFolderIs75) {
  TempFolder folder;
  const std::filesystem::path ro = folder.path() / "ro";
  std::filesystem::create_directory(ro);
  const auto user = testing::UnprivilegedUser({ro});
  std::filesystem::permissions(ro, std::filesystem::perms(0555));
  EXPECT_EQ(testing::InChild({.user = user},
                             [&] {
                               Files files(ro, {});
                               return std::to_string(FatalCodeOf([&] { files.OpenForOutput("TEST.PRN", 1); }));
                             }),
            "75");
  // The refused open must leave nothing behind, not even an empty file.
  EXPECT_TRUE(FolderEntries(ro).empty());
  std::filesystem::permissions(ro, std::filesystem::perms(0755));
}

TEST(OpenForOutput, AWritableFileInAFolderThatMayNotBeWrittenIsWrittenInPlace) {
  TempFolder folder;
  const std::filesystem::path ro = folder.path() / "ro";
  std::filesystem::create_directory(ro);
  // The old content is longer than the 6 bytes written later, so any part of it that was not cut
  // off would show in the final comparison. The file is made before the folder loses its write
  // permission, as it could not be created afterwards by an ordinary user.
  folder.Write("ro/TEST.PRN", std::string(1000, 'o'));
  const auto user = testing::UnprivilegedUser({ro, ro / "TEST.PRN"});
  std::filesystem::permissions(ro, std::filesystem::perms(0555));
  EXPECT_EQ(testing::InChild({.user = user},
                             [&] {
                               Files files(ro, {});
                               return std::to_string(FatalCodeOf([&] {
                                 files.OpenForOutput("TEST.PRN", 1);
                                 files.WriteText(1, " 500");
                                 // The close is inside the lambda so that an error at the commit
                                 // would be caught as well. The expected "-1" stands for no fatal
                                 // error at all.
                                 files.CloseAllFiles();
                               }));
                             }),
            "-1");
  EXPECT_EQ(folder.Read("ro/TEST.PRN"), " 500\r\n");
  EXPECT_EQ(FolderEntries(ro), std::vector<std::string>{"TEST.PRN"});
  // Removing a file needs write permission on its folder, so that is given back before the
  // temporary folder goes out of scope.
  std::filesystem::permissions(ro, std::filesystem::perms(0755));
}

TEST(Files, WrittenFileReadsBack) {
  TempFolder folder;
  Files files(folder.path(), {});
  files.OpenForOutput("TEST.PRN", 1);
  files.WriteText(1, "-85");
  files.WriteText(1, " 1.5");
  files.CloseFile(1);
  // Channel 1 is free again after the close and can be opened in the other direction. Reading
  // keeps the leading blank of " 1.5".
  files.OpenForInput("TEST.PRN", 1);
  EXPECT_EQ(files.ReadLine(1), "-85");
  EXPECT_EQ(files.ReadLine(1), " 1.5");
  EXPECT_EQ(FatalCodeOf([&] { files.ReadLine(1); }), 62);
  files.CloseFile(1);
}

// 52 is raised for a channel that is not open and for channel number 0, 55 for opening one that is
// already open, and 54 for writing to an input. The last read shows that the refused calls neither
// closed the channel nor moved its position.
TEST(Files, ChannelMisuse) {
  TempFolder folder;
  folder.Write("BASE.DAT", "1\r\n");
  Files files(folder.path(), {});
  EXPECT_EQ(FatalCodeOf([&] { files.ReadLine(1); }), 52);
  EXPECT_EQ(FatalCodeOf([&] { files.OpenForInput("BASE.DAT", 0); }), 52);
  files.OpenForInput("BASE.DAT", 1);
  EXPECT_EQ(FatalCodeOf([&] { files.OpenForInput("BASE.DAT", 1); }), 55);
  EXPECT_EQ(FatalCodeOf([&] { files.WriteText(1, "x"); }), 54);
  EXPECT_EQ(files.ReadLine(1), "1");
}

struct ErrnoCase {
  int errnoValue;
  int16_t code;
};

// EINVAL, ENAMETOOLONG and 0 give 57, the same code as the device error EIO. With false as second
// argument, ENOENT changes from 53 to the missing-path code, while EIO stays a device fault.
TEST(FileErrorCode, SystemErrorsToFatalCodes) {
  for (ErrnoCase c : {ErrnoCase{ENOENT, 53}, ErrnoCase{ENOTDIR, 76}, ErrnoCase{EIO, 57}, ErrnoCase{ENOSPC, 61},
                      ErrnoCase{EDQUOT, 61}, ErrnoCase{EFBIG, 61}, ErrnoCase{EMFILE, 67}, ErrnoCase{ENFILE, 67}, ErrnoCase{EROFS, 70},
                      ErrnoCase{EACCES, 75}, ErrnoCase{EPERM, 75}, ErrnoCase{EISDIR, 75}, ErrnoCase{EINVAL, 57},
                      ErrnoCase{ENAMETOOLONG, 57}, ErrnoCase{0, 57}})
    EXPECT_EQ(CodeNumber(FileErrorCode(c.errnoValue)), c.code) << c.errnoValue;
  EXPECT_EQ(FileErrorCode(ENOENT, false), FatalCode::PathNotFound);
  EXPECT_EQ(FileErrorCode(EIO, false), FatalCode::DeviceFault);
}

// The words as the program receives them, in UTF-8, and the bytes expected from them in Shift-JIS.
struct TailCase {
  std::vector<std::string> words;
  std::string text;
};

TEST(CommandLineText, LeadingBlanksRemovedLettersUpperCased) {
  // The words are joined with one blank before the leading blanks go, so {"", "x"} becomes " x"
  // and then "X", while the blank at the end of "ABC 12 " stays. A character of several bytes that
  // cannot be converted gives a single "?", as the four-byte one before "a" shows.
  for (const TailCase& c : std::vector<TailCase>{
           {{"  abc 12 "}, "ABC 12 "},
           {{}, ""},
           {{"   "}, ""},
           {{"a", "b"}, "A B"},
           {{"", "x"}, "X"},
           {{"-3.5"}, "-3.5"},
           {{"周波数x"}, "\x8E\xFC\x94\x67\x90\x94X"},
           // "ヂ" is 0x83 0x61: its second byte looks like "a" and stays; full-width letters stay too.
           {{"ヂa"}, "\x83\x61" "A"},
           {{"ａ"}, "\x82\x81"},
           // Outside input never stops the program: what Shift-JIS cannot hold becomes "?".
           {{"\xF0\x9F\x98\x80" "a"}, "?A"},
           {{"\xFF", "b"}, "? B"},
       }) {
    Files files("/nonexistent", c.words);
    EXPECT_EQ(files.CommandLineText(), c.text);
  }
}

TEST(CommandLineText, HeldToTheLongestText) {
  Files files("/nonexistent", {std::string(40000, 'a')});
  EXPECT_EQ(files.CommandLineText(), std::string(32767, 'A'));
  std::string kanji;
  // Each of these characters takes two bytes in Shift-JIS, so with the "A" in front the text would
  // be 40001 bytes long. The cut at 32767 must fall between two characters: 1 + 2 * 16383 = 32767,
  // and the last two bytes still form a whole one.
  for (int i = 0; i < 20000; ++i) kanji += "周";
  Files cut("/nonexistent", {"a" + kanji});
  EXPECT_EQ(cut.CommandLineText().size(), 32767u);  // "A" and 16383 whole characters
  EXPECT_EQ(cut.CommandLineText().substr(32765), "\x8E\xFC");
}

}  // namespace
}  // namespace dsa98
