// Inputs that never end or never come: a device, a FIFO, a line of NUL bytes without an end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/files.h"
#include "support/temp_folder.h"
#include "support/fatal_code.h"

namespace dsa98 {
namespace {

// Only a regular file is read: a FIFO would block the open until a writer comes, a device may
// never end. Both are refused at once with the file-access error.
TEST(OpenForInput, AFifoOrADeviceIsRefusedWithError75WithoutWaiting) {
  testing::TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() / "BASE.DAT").c_str(), 0644), 0);
  std::filesystem::create_directory(folder.path() / "dev");
  std::filesystem::create_symlink("/dev/zero", folder.path() / "dev" / "BASE.DAT");
  Files fifo(folder.path(), {});
  EXPECT_EQ(testing::FatalCodeOf([&] { fifo.OpenForInput("BASE.DAT", 1); }), 75);
  Files device(folder.path() / "dev", {});
  EXPECT_EQ(testing::FatalCodeOf([&] { device.OpenForInput("BASE.DAT", 1); }), 75);
}

TEST(ReadLine, AHugeRunOfNulBytesEndsWithError14) {
  testing::TempFolder folder;
  folder.Write("BASE.DAT", "");
  // Sparse: 17 MiB of NUL bytes that take no room on the disk.
  ASSERT_EQ(::truncate((folder.path() / "BASE.DAT").c_str(), 17 << 20), 0);
  Files files(folder.path(), {});
  files.OpenForInput("BASE.DAT", 1);
  EXPECT_EQ(testing::FatalCodeOf([&] { files.ReadLine(1); }), 14);
}

}  // namespace
}  // namespace dsa98
