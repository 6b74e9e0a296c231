/*
 * Finds where an output path really leads and opens the targets that are written in place.
 * FindOutputTarget walks the links with a callback that can refuse a link or end the walk at an
 * open descriptor, then sorts what was reached by an lstat into stream, device, regular file or
 * new file. The OutputTarget it fills is what OpenInPlace reads to choose between duplicating a
 * descriptor and opening a path. Refusals travel as std::error_code values in a category of their
 * own, beside plain errno values.
 */
#include "runtime/output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "runtime/file_identity.h"

namespace dsa98 {

namespace {

namespace fs = std::filesystem;

std::error_code ErrorOf(int errnoValue) { return {errnoValue, std::generic_category()}; }

class RefusalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "dsa98 output"; }
  std::string message(int value) const override {
    switch (static_cast<OutputRefusal>(value)) {
      case OutputRefusal::LinkOfAnotherUser:
        return "a link of another user in a folder that every user may write (sticky) is not followed";
      case OutputRefusal::FileOfAnotherUser:
        return "the file belongs to another user, in a folder that every user may write (sticky)";
    }
    return "refused";
  }
  // Lets a caller compare either refusal with std::errc::permission_denied, just as it would the
  // system's EACCES.
  std::error_condition default_error_condition(int) const noexcept override {
    return std::errc::permission_denied;
  }
};

// The folder that holds the path, when every user may write it and it is sticky.
std::optional<struct stat> SharedStickyFolderOf(const fs::path& path) {
  struct stat folder;
  // A bare name such as "out.txt" has no parent path, so the current folder is examined.
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (::stat(parent.c_str(), &folder) != 0) return std::nullopt;
  // Both bits are needed: mode 1777 counts as shared, 0777 and 1775 do not.
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return std::nullopt;
  return folder;
}

// Owned by this user or by the owner of the shared folder: what the kernel lets be followed or
// opened there.
bool TrustedThere(uid_t owner, const struct stat& folder) { return owner == ::geteuid() || owner == folder.st_uid; }

std::error_code Stream(const NamedDescriptor& named, const fs::path& path, OutputTarget& found) {
  found.kind = OutputKind::Stream;
  found.path = path;
  // A descriptor of another process stays -1, which makes OpenInPlace open the path instead.
  found.descriptor = named.ours ? named.fd : -1;
  return {};
}

}  // namespace

const std::error_category& OutputRefusalCategory() {
  // Error categories are compared by address, so every refusal must refer to this one object.
  static const RefusalCategory category;
  return category;
}

std::error_code MakeOutputRefusal(OutputRefusal refusal) {
  return {static_cast<int>(refusal), OutputRefusalCategory()};
}

std::error_code FindOutputTarget(const fs::path& target, OutputTarget& found) {
  found = OutputTarget{};
  std::optional<NamedDescriptor> named;
  auto beforeLink = [&named](const fs::path& link, const struct stat& info, bool& stop) -> std::error_code {
    if (auto folder = SharedStickyFolderOf(link); folder && !TrustedThere(info.st_uid, *folder))
      return MakeOutputRefusal(OutputRefusal::LinkOfAnotherUser);
    named = DescriptorNamedBy(link);
    // A descriptor's link may read like "pipe:[123]", which is no path to follow, so the walk ends
    // here.
    stop = named.has_value();
    return {};
  };
  fs::path reached;
  if (std::error_code error = FollowLinks(target, reached, beforeLink)) return error;
  if (named) return Stream(*named, reached, found);

  // Not stat: what a walk reached is never a link, and a link taken for a regular file would be
  // renamed over.
  struct stat info;
  if (::lstat(reached.c_str(), &info) != 0) {
    if (errno != ENOENT) return ErrorOf(errno);
    // /dev/fd/N where /proc is not there to lead on.
    if (auto byName = DescriptorNamedBy(reached)) return Stream(*byName, reached, found);
    found.kind = OutputKind::New;
    found.path = reached;
    return {};
  }
  if (S_ISDIR(info.st_mode)) return ErrorOf(EISDIR);
  if (S_ISLNK(info.st_mode)) return ErrorOf(ELOOP);
  // Tested before the regular case: replacing a file that standard output is open on would leave
  // the stream writing to the old inode.
  if (const int stream = StandardStreamOn(info); stream >= 0) return Stream(NamedDescriptor{true, stream}, reached, found);
  if (auto folder = SharedStickyFolderOf(reached); folder && !TrustedThere(info.st_uid, *folder))
    return MakeOutputRefusal(OutputRefusal::FileOfAnotherUser);
  found.kind = S_ISREG(info.st_mode) ? OutputKind::Regular : OutputKind::Device;
  found.path = reached;
  found.info = info;
  return {};
}

std::error_code OpenInPlace(const OutputTarget& target, int& fd) {
  fd = -1;
  if (target.descriptor >= 0) {
    const int flags = ::fcntl(target.descriptor, F_GETFL);
    if (flags < 0) return ErrorOf(errno);
    if ((flags & O_ACCMODE) == O_RDONLY) return ErrorOf(EBADF);  // open for reading only
    // The duplicate shares the stream's offset and can be closed without closing the stream
    // itself.
    fd = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? ErrorOf(errno) : std::error_code();
  }
  // Opening another process's stream by path gives a new offset of 0; without O_APPEND the bytes
  // would land over the start of a regular file.
  const int append = target.kind == OutputKind::Stream ? O_APPEND : 0;
  fd = ::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | append);
  return fd < 0 ? ErrorOf(errno) : std::error_code();
}

}  // namespace dsa98
