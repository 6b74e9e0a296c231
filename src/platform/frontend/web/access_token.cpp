/*
 * Makes or loads the token that guards the remote seat, and compares a given text with it. A new
 * token is random bytes written in hex; a loaded one is the first line of a file whose type, owner
 * and mode are checked before it is read. Failures leave as HostError, so a returned token is
 * complete.
 */
#include "platform/frontend/web/access_token.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/host_error.h"

namespace dsa98 {
namespace {

constexpr std::size_t kTokenBytes = 16;  // 128 bits
constexpr std::size_t kMinTokenLength = 16, kMaxTokenLength = 256;

[[noreturn]] void Refuse(const std::filesystem::path& file, const std::string& why) {
  throw HostError(HostErrorKind::Input, "--serve-token-file " + PrintableText(file.string()) + ": " + why);
}

}  // namespace

std::string NewAccessToken() {
  uint8_t bytes[kTokenBytes];
  std::size_t have = 0;
  while (have < kTokenBytes) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until all 16 are there.
    const ssize_t got = getrandom(bytes + have, kTokenBytes - have, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw HostError(HostErrorKind::Device, std::string("no random bits for the token: ") + std::strerror(errno));
    have += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (uint8_t byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

std::string LoadAccessToken(const std::filesystem::path& file) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which is refused
  // further down.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Refuse(file, std::strerror(errno));
  struct stat status {};
  // Two bytes more than the longest token leave room for its CR LF, and let a line that is too
  // long show itself by its length.
  std::string text(kMaxTokenLength + 2, '\0');
  ssize_t got = -1;
  // fstat looks at the open descriptor, so the file checked is the one read. If it fails, the
  // zeroed status is no regular file and is refused below.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      (status.st_mode & 077) == 0)
    got = read(fd, text.data(), text.size());
  // close may change errno, so the reason for a failed read is kept first.
  const int readError = errno;
  close(fd);
  if (!S_ISREG(status.st_mode)) Refuse(file, "not a regular file");
  if (status.st_uid != geteuid()) Refuse(file, "owned by another user");
  if ((status.st_mode & 077) != 0) Refuse(file, "the group or others may read or write it (chmod 600)");
  if (got < 0) Refuse(file, std::strerror(readError));
  text.resize(static_cast<std::size_t>(got));
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.size() < kMinTokenLength || text.size() > kMaxTokenLength)
    Refuse(file, "the token must be 16 to 256 characters on the first line");
  // Bytes above 0x7F are refused whether char is signed (they are negative) or unsigned (they are
  // above \"~\").
  for (char c : text)
    if (c <= ' ' || c > '~') Refuse(file, "the token must be printable ASCII without blanks");
  return text;
}

bool TokenMatches(std::string_view given, std::string_view token) {
  // Every byte of the token is compared whatever the given text is; only its length shows.
  uint8_t differ = given.size() == token.size() ? 0 : 1;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const uint8_t g = i < given.size() ? static_cast<uint8_t>(given[i]) : 0;
    // Bits are only ever added to `differ`, so a difference in length noted at the start cannot be
    // cancelled by equal bytes.
    differ |= static_cast<uint8_t>(g ^ static_cast<uint8_t>(token[i]));
  }
  // Through a volatile, so that the loop is not ended early for a difference already found.
  volatile uint8_t result = differ;
  return result == 0;
}

}  // namespace dsa98
