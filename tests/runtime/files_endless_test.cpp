// A line read from a source that never ends (a device named as the file) still comes to an end.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/files.h"
#include "support/fakes.h"
#include "support/fatal_code.h"

namespace dsa98 {
namespace {

TEST(ReadLine, AnEndlessRunOfNulBytesEndsWithError14) {
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  testing::TempFolder folder;
  std::filesystem::create_symlink("/dev/zero", folder.path() / "BASE.DAT");
  Files files(folder.path(), {});
  files.OpenForInput("BASE.DAT", 1);
  EXPECT_EQ(testing::FatalCodeOf([&] { files.ReadLine(1); }), 14);
}

}  // namespace
}  // namespace dsa98
