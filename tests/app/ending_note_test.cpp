// What stderr says of the run's ending, in English.
#include "app/ending_note.h"

#include <gtest/gtest.h>

namespace dsa98 {
namespace {

// A folder may be given with or without a trailing slash; the note shows one that is absolute
// already without that slash.
TEST(EndingNoteTest, AFileErrorNamesTheFileAndItsFolder) {
  // The second argument, 0x12340056, is absent from the expected text: for these codes the file
  // and its folder stand where other errors show the address.
  EXPECT_EQ(FatalEndingNote(FatalCode::FileNotFound, 0x12340056, "BASE.DAT", "/home/me/demo/"),
            "dsa98: error 53 (file not found): BASE.DAT in /home/me/demo/");
  // The "." step is taken out of the path as well, so /tmp/./x reads /tmp/x.
  EXPECT_EQ(FatalEndingNote(FatalCode::DiskFull, 0, "TEST.PRN", "/tmp/./x"),
            "dsa98: error 61 (disk full): TEST.PRN in /tmp/x");
}

TEST(EndingNoteTest, ARelativeFolderIsMadeAbsolute) {
  const std::string note = FatalEndingNote(FatalCode::EndOfFile, 0, "BASE.DAT", "demo");
  // The folder in the middle depends on where the test runs, so only the start and the end are
  // checked; rfind from position 0 matches at the very start or not at all.
  EXPECT_EQ(note.rfind("dsa98: error 62 (end of file): BASE.DAT in /", 0), 0u) << note;
  EXPECT_EQ(note.substr(note.size() - 5), "/demo");
}

TEST(EndingNoteTest, AnyOtherErrorNamesItsPlace) {
  // The upper 16 bits go before the colon and the lower 16 after it, each as four hex digits, so
  // 0x0034 keeps its zeros.
  EXPECT_EQ(FatalEndingNote(FatalCode::Overflow, 0x1A2B0034, "BASE.DAT", "/x"),
            "dsa98: error 6 (overflow) at address 1A2B:0034");
}

TEST(EndingNoteTest, TheRejectedCorrectionFileAndTheBreak) {
  EXPECT_EQ(RejectedCorrectionFileNote("BASE.DAT", "/home/me/demo"),
            "dsa98: BASE.DAT in /home/me/demo was rejected: a value in it is missing, zero or too large");
  EXPECT_NE(BreakNote().find("nothing was saved"), std::string::npos);
}

}  // namespace
}  // namespace dsa98
