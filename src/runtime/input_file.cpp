/*
 * Reads a whole input into memory under a size limit, from a path or from an open descriptor. Both
 * ways share one read loop, which reports trouble through a reason string; the callers turn a
 * reason that is not empty into a HostError. Only the path way checks the file's type and closes
 * the descriptor.
 */
#include "runtime/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/host_error.h"

namespace dsa98 {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

// Reads to the end. When that fails or holds more than maxBytes, `reason` says why.
std::string ReadAll(int fd, std::size_t maxBytes, std::string& reason) {
  std::string bytes;
  for (;;) {
    const std::size_t held = bytes.size();
    // The buffer grows by a chunk before the read and is cut back to what arrived, so a failed
    // read adds nothing.
    bytes.resize(held + kChunk);
    ssize_t got = ::read(fd, bytes.data() + held, kChunk);
    bytes.resize(held + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor with nothing to give yet: sleep in poll instead of spinning.
      pollfd in{fd, POLLIN, 0};
      ::poll(&in, 1, -1);
      continue;
    }
    if (got < 0) {
      reason = std::strerror(errno);
      return {};
    }
    // Checked after each read, so at most one chunk beyond the limit is held.
    if (bytes.size() > maxBytes) {
      reason = "it is larger than " + SizeText(maxBytes);
      return {};
    }
    if (got == 0) return bytes;
  }
}

}  // namespace

std::string SizeText(std::size_t bytes) {
  // 16777216 gives "16 MiB", 1048577 gives "1048577 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string ReadInputFile(const std::string& path, const std::string& what, std::size_t maxBytes) {
  auto fail = [&](const std::string& reason) {
    throw HostError(HostErrorKind::Input, "cannot read " + what + " " + path + ": " + reason);
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(std::strerror(errno));
  struct stat info;
  std::string reason;
  if (::fstat(fd, &info) != 0)
    reason = std::strerror(errno);
  else if (!S_ISREG(info.st_mode))
    reason = KindOf(info.st_mode);
  else if (static_cast<std::size_t>(info.st_size) > maxBytes)
    reason = "it is larger than " + SizeText(maxBytes);
  // The file may grow after fstat, so ReadAll applies the limit again.
  std::string bytes = reason.empty() ? ReadAll(fd, maxBytes, reason) : std::string();
  ::close(fd);
  // Thrown only after the close, so that a refusal does not leak the descriptor.
  if (!reason.empty()) fail(reason);
  return bytes;
}

std::string ReadInputStream(int fd, const std::string& what, std::size_t maxBytes) {
  std::string reason;
  std::string bytes = ReadAll(fd, maxBytes, reason);
  if (!reason.empty()) throw HostError(HostErrorKind::Input, "cannot read " + what + " on standard input: " + reason);
  return bytes;
}

}  // namespace dsa98
