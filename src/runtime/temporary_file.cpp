#include "runtime/temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "runtime/file_identity.h"

namespace dsa98 {

namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;
constexpr std::string_view kPrefix = ".dsa98-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kDigits = 16;
constexpr std::string_view kEarlierPrefix = ".dsa98-output-";  // mkostemp's six letters follow
constexpr std::size_t kEarlierLetters = 6;

std::error_code ErrorOf(int errnoValue) { return {errnoValue, std::generic_category()}; }

std::string TemporaryName(std::random_device& random) {
  const unsigned long long number = (static_cast<unsigned long long>(random()) << 32) ^ random();
  char name[64];
  std::snprintf(name, sizeof name, "%s%016llx%s", kPrefix.data(), number, kSuffix.data());
  return name;
}

// The path still names the file open on the descriptor.
bool StillNamed(const fs::path& path, int fd) {
  struct stat named, open;
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && SameInode(named, open);
}

bool Locked(int fd, int how) {
  int result;
  do result = ::flock(fd, how);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

bool WrittenBefore(const struct stat& info, std::chrono::system_clock::time_point moment) {
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                                      std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  return written < moment;
}

// Removes the temporary if no run holds it: its lock is taken without waiting, and the name is
// checked to be still the file locked.
bool RemoveIfStale(const fs::path& path, std::chrono::system_clock::time_point runStart) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      !WrittenBefore(info, runStart))
    return false;
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags);  // a write-only file's
  if (fd < 0) return false;
  const bool removed = Locked(fd, LOCK_EX | LOCK_NB) && StillNamed(path, fd) && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

std::error_code CreateTemporary(const fs::path& folder, mode_t mode, Temporary& made) {
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    const fs::path path = folder / TemporaryName(random);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0600);
    if (fd < 0 && errno == EEXIST && attempt < kNameAttempts) continue;
    if (fd < 0) return ErrorOf(errno);
    // A run that removes stale temporaries may take the new file in the moment before the lock
    // and remove it: the program waits for that lock and takes another name then. A file system
    // without locks leaves the file unlocked; only its age then keeps it from being removed.
    if (!Locked(fd, LOCK_EX) && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return ErrorOf(error);
    }
    if (!StillNamed(path, fd) && attempt < kNameAttempts) {
      ::close(fd);
      continue;
    }
    made = Temporary{fd, path};
    return {};
  }
}

mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    unsigned mask = 0;
    if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) return 0666 & ~static_cast<mode_t>(mask);
  }
  return 0600;
}

bool IsTemporaryName(std::string_view name) {
  auto allOf = [](std::string_view text, bool (*kind)(char)) {
    for (char c : text)
      if (!kind(c)) return false;
    return true;
  };
  auto hexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  auto letterOrDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.size() == kPrefix.size() + kDigits + kSuffix.size())
    return name.starts_with(kPrefix) && name.ends_with(kSuffix) && allOf(name.substr(kPrefix.size(), kDigits), hexDigit);
  return name.size() == kEarlierPrefix.size() + kEarlierLetters && name.starts_with(kEarlierPrefix) &&
         allOf(name.substr(kEarlierPrefix.size()), letterOrDigit);
}

int RemoveStaleTemporaries(const fs::path& folder, std::chrono::system_clock::time_point runStart) {
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (IsTemporaryName(it->path().filename().string()) && RemoveIfStale(it->path(), runStart)) ++removed;
  return removed;
}

}  // namespace dsa98
