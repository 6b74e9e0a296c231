/*
 * Writes output files, in two of its three ways by filling a temporary file in the same folder and
 * giving it the final name last. WriteNewFileInFolder lets the caller fill the temporary and then
 * takes a name that is still free; ReplaceFile fills one itself and renames it over the old file.
 * WriteBytes fills a file that exists already, such as the temporary WriteNewFileInFolder hands
 * out. A failed create, write or rename ends in Fail, which throws a HostError with the path and
 * the system's reason.
 */
#include "platform/frontend/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "runtime/host_error.h"

namespace dsa98 {

namespace {

constexpr int kMostNameTries = 100;

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw HostError(HostErrorKind::Output, what + " " + path.string() + ": " + std::strerror(error));
}

// Gives the file its name unless that name is taken (errno EEXIST then).
bool PlaceWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The kernel tests for the name and renames in one step, so a file that another process creates
  // meanwhile is not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: a second link fails just as well on a
  // name that is taken.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // The file has both names after the link; dropping the first completes the move.
  unlink(from.c_str());
  return true;
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& shownAs) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) Fail("cannot write", shownAs, errno);
    // A return of 0 sets no errno and would repeat the loop without progress, so it is reported as
    // a full disk.
    if (done == 0) Fail("cannot write", shownAs, ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

void CloseChecked(int fd, const std::filesystem::path& shownAs) {
  // On Linux the descriptor is gone even after EINTR, so a second close could hit a file another
  // thread has just opened.
  if (::close(fd) != 0 && errno != EINTR) Fail("cannot write", shownAs, errno);
}

// A temporary file of the program's own beside `target`, open for writing, with the permissions
// a new file gets.
int CreateBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    temporary = target.parent_path() / ("." + target.filename().string() + suffix);
    // O_EXCL makes a taken name fail with EEXIST, which leads to another random suffix; the umask
    // narrows 0666.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt == kMostNameTries) Fail("cannot write", target, errno);
  }
}

}  // namespace

std::string ShownPath(const std::filesystem::path& path) {
  std::error_code error;
  // If the absolute path cannot be had, the path is shown as given.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path.string() : absolute.lexically_normal().string();
}

std::string TimeStampedName(const std::tm& localTime, std::string_view extension) {
  char name[64];
  std::strftime(name, sizeof name, "dsa98-%Y%m%d-%H%M%S", &localTime);
  // The extension brings its own dot.
  return std::string(name) + std::string(extension);
}

std::filesystem::path WriteNewFileInFolder(const std::filesystem::path& folder, const std::string& name,
                                           const std::function<void(const std::filesystem::path&)>& write) {
  // mkostemp writes the chosen letters over the X's in place, hence a string of its own. The file
  // lies in the target folder because a rename cannot cross file systems.
  std::string pattern = (folder / ".dsa98-output-XXXXXX").string();
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) Fail("cannot write into", folder, errno);
  ::close(fd);
  const std::filesystem::path temporary = pattern;
  try {
    write(temporary);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  const std::size_t dot = name.rfind('.');
  // The number goes before the last dot: "a.b.csv" becomes "a.b-2.csv" on the second try, and
  // "trace" without a dot becomes "trace-2".
  const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
  for (int k = 1; k <= kMostNameTries; ++k) {
    const std::filesystem::path target = folder / (k == 1 ? name : stem + "-" + std::to_string(k) + extension);
    if (PlaceWithoutReplacing(temporary, target)) return target;
    if (errno != EEXIST) break;
  }
  // Kept before the removal, which may change errno.
  const int error = errno;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  Fail("cannot name a new file in", folder, error);
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  // Without O_CREAT the file must exist already, and O_NOFOLLOW refuses a symbolic link as the
  // last part of the path.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) Fail("cannot write", path, errno);
  try {
    WriteAll(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  CloseChecked(fd, path);
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  struct stat there {};
  // lstat sees a symbolic link as itself, so a link takes the direct write below, which follows
  // it; a rename would put a regular file in the link's place.
  const bool exists = ::lstat(path.c_str(), &there) == 0;
  if (exists && !S_ISREG(there.st_mode)) {
    if (S_ISDIR(there.st_mode)) Fail("cannot write", path, EISDIR);
    // Not ours to replace: written where it is. O_NONBLOCK: a FIFO nobody reads is an error,
    // not a wait.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_TRUNC);
    if (fd < 0) Fail("cannot write", path, errno);
    try {
      WriteAll(fd, bytes, path);
    } catch (...) {
      ::close(fd);
      throw;
    }
    CloseChecked(fd, path);
    return;
  }
  // The rename would replace a read-only file that a direct write could not.
  if (exists && ::access(path.c_str(), W_OK) != 0) Fail("cannot write", path, errno);
  std::filesystem::path temporary;
  const int fd = CreateBeside(path, temporary);
  auto removeTemporary = [&temporary] {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  };
  try {
    // The mask drops the file type: 0100644 leaves 0644.
    if (exists) ::fchmod(fd, there.st_mode & 07777);  // the new file keeps the old one's permissions
    WriteAll(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    removeTemporary();
    throw;
  }
  // A write error may show only at close, so this comes before the rename, while the old file is
  // still whole.
  if (::close(fd) != 0 && errno != EINTR) {
    const int error = errno;
    removeTemporary();
    Fail("cannot write", path, error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    removeTemporary();
    Fail("cannot write", path, error);
  }
}

}  // namespace dsa98
