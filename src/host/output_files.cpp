#include "host/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "render/screenshot.h"
#include "runtime/host_error.h"
#include "runtime/output_file.h"

namespace dsa98 {

namespace {

constexpr int kMostNameTries = 100;

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw HostError(HostErrorKind::Output, what + " " + path.string() + ": " + std::strerror(error));
}

// Gives the file its name unless that name is taken (errno EEXIST then).
bool PlaceWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: a second link fails just as well on a
  // name that is taken.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

std::string ShownPath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path.string() : absolute.lexically_normal().string();
}

std::string TimeStampedName(const std::tm& localTime, std::string_view extension) {
  char name[64];
  std::strftime(name, sizeof name, "dsa98-%Y%m%d-%H%M%S", &localTime);
  return std::string(name) + std::string(extension);
}

std::filesystem::path WriteNewFileInFolder(const std::filesystem::path& folder, const std::string& name,
                                           const std::function<void(const std::filesystem::path&)>& write) {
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
  const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
  for (int k = 1; k <= kMostNameTries; ++k) {
    const std::filesystem::path target = folder / (k == 1 ? name : stem + "-" + std::to_string(k) + extension);
    if (PlaceWithoutReplacing(temporary, target)) return target;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  Fail("cannot name a new file in", folder, error);
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes, const std::atomic<bool>* stopWaiting) {
  if (std::error_code error = WriteOutputFile(path, bytes, stopWaiting))
    throw HostError(HostErrorKind::Output, "cannot write " + path.string() + ": " + OutputErrorText(error));
}

std::string ScreenshotName(const std::tm& localTime) { return TimeStampedName(localTime, ".png"); }

std::filesystem::path SaveScreenshotInFolder(const Screen& screen, const std::filesystem::path& folder,
                                             const std::tm& localTime) {
  return WriteNewFileInFolder(folder, ScreenshotName(localTime),
                              [&screen](const std::filesystem::path& path) { WriteScreenshotPng(screen, path); });
}

}  // namespace dsa98
