#include "runtime/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace dsa98 {

namespace {

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;

std::error_code ErrorOf(int errnoValue) { return {errnoValue, std::generic_category()}; }

// The file a write through `path` would reach: links followed one by one, the last one possibly
// leading to nothing yet.
std::error_code FollowLinks(std::filesystem::path path, std::filesystem::path& reached) {
  for (int link = 0; link < kMaxLinks; ++link) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      reached = path;
      return {};
    }
    std::error_code error;
    std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) return error;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return ErrorOf(ELOOP);
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target, unsigned number) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", number);
  return target.parent_path() / ("." + target.filename().string() + suffix);
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

std::error_code OutputFile::Open(const std::filesystem::path& target, const std::atomic<bool>* stopWaiting) {
  Abandon();
  stopWaiting_ = stopWaiting;
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return ErrorOf(EISDIR);
    if (!S_ISREG(info.st_mode)) return OpenInPlace(target);
  }
  std::filesystem::path reached;
  if (std::error_code error = FollowLinks(target, reached)) return error;
  return OpenBeside(reached);
}

// A device or a FIFO: the path is opened as given, so that the system resolves links such as
// /dev/stdout itself.
std::error_code OutputFile::OpenInPlace(const std::filesystem::path& target) {
  int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    int error = errno;
    ::close(fd);
    return ErrorOf(error);
  }
  if (S_ISREG(info.st_mode)) {  // it became a regular file meanwhile
    ::close(fd);
    std::filesystem::path reached;
    if (std::error_code error = FollowLinks(target, reached)) return error;
    return OpenBeside(reached);
  }
  // It stays without blocking: a write that must wait does so in AwaitRoom.
  fd_ = fd;
  target_ = target;
  return {};
}

std::error_code OutputFile::OpenBeside(const std::filesystem::path& target) {
  // The rename on Commit would replace even a file that may not be written, or step over a
  // folder: refuse here what an open of the target for writing would refuse.
  struct stat old;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return ErrorOf(EISDIR);
  if (replacing && !S_ISREG(old.st_mode)) return OpenInPlace(target);
  if (replacing && ::access(target.c_str(), W_OK) != 0) return ErrorOf(errno);

  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path temporary = TemporaryBeside(target, static_cast<unsigned>(random()));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && attempt < kNameAttempts) continue;
    if (fd < 0) return ErrorOf(errno);
    fd_ = fd;
    target_ = target;
    temporary_ = std::move(temporary);
    break;
  }
  // The new file keeps the old one's permissions.
  if (replacing && ::fchmod(fd_, old.st_mode & 07777) != 0) return Failed(errno);
  return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) return ErrorOf(EBADF);
  while (!bytes.empty()) {
    ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!AwaitRoom()) return Failed(ECANCELED);
      continue;
    }
    if (done < 0) return Failed(errno);
    if (done == 0) return Failed(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return {};
}

// A FIFO whose reader is slow, a terminal held by Ctrl+S: waits until the file takes bytes again,
// looking at the flag every few milliseconds. False when the flag was set.
bool OutputFile::AwaitRoom() {
  constexpr int kLookMs = 20;
  for (;;) {
    if (stopWaiting_ != nullptr && stopWaiting_->load(std::memory_order_relaxed)) return false;
    pollfd out{fd_, POLLOUT, 0};
    if (::poll(&out, 1, stopWaiting_ != nullptr ? kLookMs : -1) != 0) return true;
  }
}

std::error_code OutputFile::Commit() {
  if (fd_ < 0) return ErrorOf(EBADF);
  // A device or a FIFO has nothing to flush (and answers fsync with EINVAL).
  if (!temporary_.empty() && ::fsync(fd_) != 0) return Failed(errno);
  const int closed = ::close(fd_);
  const int closeError = errno;
  fd_ = -1;
  // On Linux the descriptor is closed even when close reports EINTR.
  if (closed != 0 && closeError != EINTR) return Failed(closeError);
  if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) return Failed(errno);
  temporary_.clear();
  target_.clear();
  return {};
}

std::error_code OutputFile::Failed(int errnoValue) {
  Abandon();
  return ErrorOf(errnoValue);
}

void OutputFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  target_.clear();
}

std::string OutputErrorText(const std::error_code& error) {
  if (error.value() == ENXIO) return error.message() + " (a FIFO that no one reads, or a device that is not there)";
  if (error.value() == ECANCELED) return "the wait for its reader was broken off";
  return error.message();
}

std::error_code WriteOutputFile(const std::filesystem::path& target, std::string_view bytes,
                                const std::atomic<bool>* stopWaiting) {
  OutputFile file;
  if (std::error_code error = file.Open(target, stopWaiting)) return error;
  if (std::error_code error = file.Write(bytes)) return error;
  return file.Commit();
}

}  // namespace dsa98
