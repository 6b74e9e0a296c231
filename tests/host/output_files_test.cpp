// The screenshots of the host keys and of the window: named by the time, never replacing a file.
#include "host/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "render/screenshot.h"
#include "runtime/host_error.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

// Checks saving a screenshot into a folder, with one fixed time passed in so that the expected
// names can be spelled out. One test saves twice beside a file that already has the plain name and
// compares the first result with a PNG written directly; the other expects a HostError carrying
// the folder's path.
std::tm SomeTime() {
  std::tm t{};
  t.tm_year = 2025 - 1900;
  // Months count from 0, so 2 is March and gives the 03 in 20250307.
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  return t;
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ScreenshotInFolder, NamedByTheTimeNeverReplacingAFile) {
  EXPECT_EQ(ScreenshotName(SomeTime()), "dsa98-20250307-090503.png");

  testing::TempFolder folder;
  folder.Write("dsa98-20250307-090503.png", "someone else's");
  auto screen = std::make_unique<Screen>();
  screen->pixels[1000] = 2;
  // The mask belongs to the whole process, so the old one is kept and put back after both saves;
  // 0666 without 022 gives the 0644 expected below.
  const mode_t umask = ::umask(022);
  const auto first = SaveScreenshotInFolder(*screen, folder.path(), SomeTime());
  const auto second = SaveScreenshotInFolder(*screen, folder.path(), SomeTime());
  ::umask(umask);
  EXPECT_EQ(first.filename(), "dsa98-20250307-090503-2.png");
  EXPECT_EQ(second.filename(), "dsa98-20250307-090503-3.png");
  EXPECT_EQ(folder.Read("dsa98-20250307-090503.png"), "someone else's");

  WriteScreenshotPng(*screen, folder.path() / "expected.png");
  EXPECT_EQ(Bytes(first), Bytes(folder.path() / "expected.png"));
  EXPECT_EQ(std::filesystem::status(first).permissions(), std::filesystem::perms(0644)) << "0666 less the umask";
  // Nothing of the program's own is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++files;
  }
  // The file already there, the -2 and -3 screenshots and expected.png; a leftover temporary file
  // would make five.
  EXPECT_EQ(files, 4);
}

TEST(ScreenshotInFolder, AFolderThatCannotBeWrittenIsNamed) {
  auto screen = std::make_unique<Screen>();
  try {
    SaveScreenshotInFolder(*screen, "/nonexistent/folder", SomeTime());
    FAIL() << "no error";
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/folder"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace dsa98
