/*
 * Answers identity questions from what the system reports, and compares names only where that
 * gives nothing. Two paths are matched by device and inode if both exist, and by their resolved
 * text if neither does, with FollowLinks walking the trailing links in that second case. A path to
 * an open descriptor is recognised from its folder's real place under /proc, else from a few fixed
 * names. No state is kept between calls, so an answer holds only for the moment it was asked.
 */
#include "runtime/file_identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dsa98 {

namespace {

namespace fs = std::filesystem;

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

// The whole text as a number of at most int's size; -1 when it is not one.
long NumberOf(std::string_view text) {
  long value = -1;
  // from_chars accepts a minus sign itself, so "-0" would pass as 0 without this test.
  if (text.empty() || text.front() == '-' || text.front() == '+') return -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A partial parse such as "12a" is refused, and the INT_MAX bound keeps the callers' casts to
  // int exact.
  if (error != std::errc() || end != text.data() + text.size() || value > INT_MAX) return -1;
  return value;
}

// The process whose descriptors the folder holds: /proc/PID/fd or /proc/PID/task/TID/fd as the
// system resolves it. -1 for any other folder.
long ProcessOfDescriptorFolder(const fs::path& folder) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  if (!real) return -1;
  const fs::path resolved(real.get());
  if (resolved.filename() != "fd") return -1;
  std::vector<std::string> steps;
  for (const fs::path& step : resolved.parent_path()) steps.push_back(step.string());
  // "/", "proc", PID, and possibly "task", TID.
  if (steps.size() < 3 || steps[0] != "/" || steps[1] != "proc") return -1;
  // A thread's folder is put down to its process: /proc/1234/task/1240/fd gives 1234.
  if (steps.size() == 5 && steps[3] == "task" && NumberOf(steps[4]) >= 0) return NumberOf(steps[2]);
  return steps.size() == 3 ? NumberOf(steps[2]) : -1;
}

// The names of the program's own descriptors that do not need /proc to be read.
std::optional<NamedDescriptor> DescriptorByName(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) return std::nullopt;
  if (absolute == "/dev/stdin") return NamedDescriptor{true, 0};
  if (absolute == "/dev/stdout") return NamedDescriptor{true, 1};
  if (absolute == "/dev/stderr") return NamedDescriptor{true, 2};
  const fs::path folder = absolute.parent_path();
  const long fd = NumberOf(absolute.filename().string());
  if (fd >= 0 && (folder == "/dev/fd" || folder == "/proc/self/fd" || folder == "/proc/thread-self/fd"))
    return NamedDescriptor{true, static_cast<int>(fd)};
  return std::nullopt;
}

fs::path Resolved(const fs::path& path) {
  fs::path reached;
  // A dangling link is replaced by its target here, so it compares equal to the path it points at;
  // on an error such as ELOOP the path is used as given.
  if (FollowLinks(path, reached)) reached = path;
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::absolute(reached, error), error);
  return error ? fs::absolute(reached, error).lexically_normal() : canonical;
}

}  // namespace

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::error_code FollowLinks(const fs::path& path, fs::path& reached, const LinkCheck& beforeLink) {
  fs::path at = path;
  for (int link = 0; link < kMaxLinks; ++link) {
    struct stat info;
    // A path whose lstat fails, for instance because nothing is there yet, counts as the end of
    // the walk and not as an error.
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      reached = at;
      return {};
    }
    bool stop = false;
    if (beforeLink)
      if (std::error_code refused = beforeLink(at, info, stop)) return refused;
    if (stop) {
      reached = at;
      return {};
    }
    std::error_code error;
    fs::path next = fs::read_symlink(at, error);
    if (error) return error;
    // A relative target counts from the link's own folder: /a/link pointing to b/c leads to
    // /a/b/c.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return {ELOOP, std::generic_category()};
}

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat first, second;
  const bool firstExists = ::stat(a.c_str(), &first) == 0;
  const bool secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists && secondExists) return SameInode(first, second);
  if (firstExists != secondExists) return false;
  return Resolved(a) == Resolved(b);
}

bool SameFile(const fs::path& path, int fd) {
  struct stat named, open;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && SameInode(named, open);
}

std::optional<NamedDescriptor> DescriptorNamedBy(const fs::path& path) {
  const long fd = NumberOf(path.filename().string());
  if (fd >= 0) {
    const long process = ProcessOfDescriptorFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
    // Only the folder was resolved, so the number comes from the name alone and the descriptor
    // need not be open.
    if (process >= 0) return NamedDescriptor{process == ::getpid(), static_cast<int>(fd)};
  }
  return DescriptorByName(path);
}

int StandardStreamOn(const struct stat& file) {
  for (int fd : {1, 2}) {
    struct stat open;
    if (::fstat(fd, &open) != 0 || !SameInode(open, file)) continue;
    const int flags = ::fcntl(fd, F_GETFL);
    // The access mode is a value within the flags, not a bit of its own, so it is masked out
    // before the comparison; a stream open only for reading is passed over.
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return fd;
  }
  return -1;
}

}  // namespace dsa98
