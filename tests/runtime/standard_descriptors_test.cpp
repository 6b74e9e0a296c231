/*
 * Checks that closed standard descriptors get the null device while an open one is left alone. The
 * body runs through testing::InChild and reports by string: empty means success, other text names
 * what went wrong.
 */
#include "runtime/standard_descriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "support/child_process.h"

namespace dsa98 {
namespace {

// The null device open on the descriptor, for reading or for writing as asked.
std::string NullDeviceOn(int fd, int access) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return "closed";
  // On Linux the null device is the character device with major 1 and minor 3. st_rdev is the
  // device the node stands for, while st_dev would be the file system holding it.
  if (!S_ISCHR(info.st_mode) || info.st_rdev != makedev(1, 3)) return "not the null device";
  const int flags = ::fcntl(fd, F_GETFL);
  return (flags & O_ACCMODE) == access ? "" : "opened the wrong way";
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnTheNullDeviceAndOpenOnesStay) {
  EXPECT_EQ(testing::InChild({},
                             [] {
                               ::close(0);
                               ::close(2);
                               struct stat before {}, after {};
                               ::fstat(1, &before);
                               if (!OpenClosedStandardDescriptors()) return std::string("failed");
                               ::fstat(1, &after);
                               // The inode tells whether descriptor 1 still leads to the same
                               // file.
                               if (before.st_ino != after.st_ino) return std::string("standard output changed");
                               // The next file opened takes a number above them.
                               const int next = ::open("/dev/null", O_RDONLY);
                               // open returns the lowest free number, so 0 to 2 here would mean a
                               // gap was left; a failed open gives -1 and is caught too.
                               if (next <= 2) return "the next file took " + std::to_string(next);
                               return NullDeviceOn(0, O_RDONLY) + NullDeviceOn(2, O_WRONLY);
                             }),
            "");
}

}  // namespace
}  // namespace dsa98
