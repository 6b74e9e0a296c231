#include "runtime/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "runtime/file_identity.h"
#include "runtime/output_target.h"
#include "runtime/temporary_file.h"

namespace dsa98 {

namespace {

namespace fs = std::filesystem;

constexpr int kMostNames = 100;

std::error_code ErrorOf(int errnoValue) { return {errnoValue, std::generic_category()}; }

std::error_code WriteAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t done = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return ErrorOf(errno);
    if (done == 0) return ErrorOf(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(done));
    offset += done;
  }
  return {};
}

// Gives the file the name unless the name is taken (EEXIST then).
std::error_code PlaceWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return ErrorOf(errno);
  // A file system that cannot rename without replacing: a second link fails just as well on a
  // name that is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return ErrorOf(errno);
  ::unlink(from.c_str());
  return {};
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

std::error_code OutputFile::Open(const fs::path& target, const StopFlag* stop) {
  Abandon();
  placed_.clear();
  stop_ = stop;
  OutputTarget where;
  if (std::error_code error = FindOutputTarget(target, where)) return error;
  switch (where.kind) {
    case OutputKind::Stream:
    case OutputKind::Device: return OpenThrough(where);
    case OutputKind::Regular: return OpenToReplace(where);
    case OutputKind::New: return OpenToCreate(where);
  }
  return ErrorOf(EINVAL);
}

std::error_code OutputFile::OpenNew(const fs::path& folder, const std::string& name) {
  Abandon();
  placed_.clear();
  stop_ = nullptr;
  mode_ = NewFileMode();
  Temporary made;
  if (std::error_code error = CreateTemporary(folder, mode_, made)) return error;
  fd_ = made.fd;
  temporary_ = made.path;
  target_ = folder / name;
  name_ = name;
  way_ = Way::Place;
  return {};
}

std::error_code OutputFile::OpenThrough(const OutputTarget& target) {
  if (std::error_code error = OpenInPlace(target, fd_)) return Failed(error);
  target_ = target.path;
  way_ = Way::Through;
  // A device that has become a regular file meanwhile is not written into from its start.
  struct stat info;
  if (target.kind == OutputKind::Device && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) way_ = Way::Over;
  return {};
}

std::error_code OutputFile::OpenToReplace(const OutputTarget& target) {
  // The rename on Commit would replace even a file that may not be written: refuse here what an
  // open of the target for writing would refuse.
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return Failed(ErrorOf(errno));
  // A new inode would leave the file's other names with the old content.
  if (target.info.st_nlink > 1) return OpenOver(target);
  mode_ = target.info.st_mode & 0777;  // never the set-uid, set-gid and sticky bits
  Temporary made;
  if (std::error_code error = CreateTemporary(target.path.parent_path(), mode_, made)) {
    if (error.value() == EACCES || error.value() == EPERM) return OpenOver(target);  // the folder may not be written
    return Failed(error);
  }
  fd_ = made.fd;
  temporary_ = made.path;
  target_ = target.path;
  way_ = Way::Replace;
  struct stat mine;
  const bool sameOwner = ::fstat(fd_, &mine) == 0 && mine.st_uid == target.info.st_uid && mine.st_gid == target.info.st_gid;
  // A new file that cannot have the old one's owner and group would take them from their files.
  if (!sameOwner && ::fchown(fd_, target.info.st_uid, target.info.st_gid) != 0) return OpenOver(target);
  return {};
}

std::error_code OutputFile::OpenOver(const OutputTarget& target) {
  Abandon();
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !SameInode(opened, target.info)) {
    ::close(fd);
    return ErrorOf(EAGAIN);  // another file has taken the name since it was looked at
  }
  fd_ = fd;
  target_ = target.path;
  way_ = Way::Over;
  return {};
}

std::error_code OutputFile::OpenToCreate(const OutputTarget& target) {
  mode_ = NewFileMode();
  Temporary made;
  if (std::error_code error = CreateTemporary(target.path.parent_path(), mode_, made)) return Failed(error);
  fd_ = made.fd;
  temporary_ = made.path;
  target_ = target.path;
  way_ = Way::Replace;
  return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) return ErrorOf(EBADF);
  if (way_ != Way::Over) {
    std::error_code error = WriteOut(bytes);
    return error ? Failed(error) : error;
  }
  try {
    held_.append(bytes);
  } catch (const std::bad_alloc&) {
    return Failed(ErrorOf(ENOMEM));
  }
  return {};
}

std::error_code OutputFile::WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!AwaitRoom()) return ErrorOf(ECANCELED);
      continue;
    }
    if (done < 0) return ErrorOf(errno);
    if (done == 0) return ErrorOf(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return {};
}

// A FIFO whose reader is slow, a terminal held by Ctrl+S: waits until the file takes bytes again,
// looking at the flag every few milliseconds. False when the flag was set.
bool OutputFile::AwaitRoom() {
  constexpr int kLookMs = 20;
  for (;;) {
    if (stop_ != nullptr && stop_->Requested()) return false;
    pollfd out{fd_, POLLOUT, 0};
    if (::poll(&out, 1, stop_ != nullptr ? kLookMs : -1) != 0) return true;
  }
}

std::error_code OutputFile::Commit() {
  if (fd_ < 0) return ErrorOf(EBADF);
  switch (way_) {
    case Way::Replace:
    case Way::Place: return PutInPlace();
    case Way::Over:
      if (std::error_code error = WriteOverOldContent()) return Failed(error);
      if (::fsync(fd_) != 0) return Failed(ErrorOf(errno));
      return Close();
    case Way::Through: return Close();  // a stream, a device or a FIFO has nothing to flush
  }
  return Failed(ErrorOf(EINVAL));
}

std::error_code OutputFile::PutInPlace() {
  if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) return Failed(ErrorOf(errno));
  if (way_ == Way::Place) {
    if (std::error_code error = PlaceUnderAFreeName()) return Failed(error);
  } else {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Failed(ErrorOf(errno));
    placed_ = target_;
  }
  temporary_.clear();
  // The temporary held its lock until its name was gone. Its content is on the disk, so a
  // failing close cannot lose it.
  ::close(fd_);
  fd_ = -1;
  Abandon();
  return {};
}

std::error_code OutputFile::Close() {
  placed_ = target_;
  const int closed = ::close(fd_);
  const int closeError = errno;
  fd_ = -1;
  Abandon();
  // On Linux the descriptor is closed even when close reports EINTR.
  if (closed != 0 && closeError != EINTR) return ErrorOf(closeError);
  return {};
}

// What lies past the old end is written first: when that fails (a full disk), the file is cut
// back to its old length and holds its old content. Only then is the old content written over.
std::error_code OutputFile::WriteOverOldContent() {
  struct stat old;
  if (::fstat(fd_, &old) != 0) return ErrorOf(errno);
  const std::size_t oldSize = static_cast<std::size_t>(old.st_size);
  const std::string_view bytes = held_;
  if (bytes.size() > oldSize) {
    if (std::error_code error = WriteAt(fd_, bytes.substr(oldSize), static_cast<off_t>(oldSize))) {
      if (::ftruncate(fd_, static_cast<off_t>(oldSize)) != 0) return ErrorOf(errno);
      return error;
    }
  }
  if (std::error_code error = WriteAt(fd_, bytes.substr(0, std::min(bytes.size(), oldSize)), 0)) return error;
  if (bytes.size() < oldSize && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) return ErrorOf(errno);
  // The kernel clears these when a writer without privileges writes; a privileged one does too.
  if ((old.st_mode & (S_ISUID | S_ISGID)) != 0 && ::fchmod(fd_, old.st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0)
    return ErrorOf(errno);
  return {};
}

std::error_code OutputFile::PlaceUnderAFreeName() {
  const std::size_t dot = name_.rfind('.');
  const std::string stem = name_.substr(0, dot), extension = dot == std::string::npos ? "" : name_.substr(dot);
  const fs::path folder = target_.parent_path();
  for (int k = 1; k <= kMostNames; ++k) {
    const fs::path name = folder / (k == 1 ? name_ : stem + "-" + std::to_string(k) + extension);
    const std::error_code error = PlaceWithoutReplacing(temporary_, name);
    if (!error) {
      placed_ = name;
      return {};
    }
    if (error.value() != EEXIST) return error;
  }
  return ErrorOf(EEXIST);
}

std::error_code OutputFile::Failed(std::error_code error) {
  Abandon();
  return error;
}

void OutputFile::Abandon() {
  // The name goes first, while the temporary is still locked.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temporary_.clear();
  target_.clear();
  held_.clear();
  name_.clear();
}

std::string OutputErrorText(const std::error_code& error) {
  if (error == std::errc::no_such_device_or_address)
    return error.message() + " (a FIFO that no one reads, or a device that is not there)";
  if (error == std::errc::operation_canceled) return "the wait for its reader was broken off";
  return error.message();
}

std::error_code WriteOutputFile(const fs::path& target, std::string_view bytes, const StopFlag* stop) {
  OutputFile file;
  if (std::error_code error = file.Open(target, stop)) return error;
  if (std::error_code error = file.Write(bytes)) return error;
  return file.Commit();
}

std::error_code WriteNewOutputFile(const fs::path& folder, const std::string& name, std::string_view bytes,
                                   fs::path& placed) {
  OutputFile file;
  if (std::error_code error = file.OpenNew(folder, name)) return error;
  if (std::error_code error = file.Write(bytes)) return error;
  if (std::error_code error = file.Commit()) return error;
  placed = file.placed();
  return {};
}

}  // namespace dsa98
