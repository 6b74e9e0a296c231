// Sequential files of the work folder and the command-line tail.
#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "runtime/output_file.h"
#include "runtime/program_end.h"

namespace dsa98 {

namespace {

constexpr int16_t kMaxChannel = 15;
constexpr std::size_t kMaxTextLength = 32767;
// The dropped NUL bytes count here too: a line of a huge file of them (a sparse file) must still
// come to an end.
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;
constexpr std::size_t kReadChunk = 64 * 1024;

[[noreturn]] void FailWithErrno(int errnoValue, bool folderExists) {
  FatalError(FileErrorCode(errnoValue, folderExists));
}

Text UpperCaseAscii(Text text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(byte))
      ++i;  // the second byte of a double-byte character is no letter
    else if (byte >= 'a' && byte <= 'z')
      text[i] = static_cast<char>(byte - 'a' + 'A');
  }
  return text;
}

// Cuts the text to the longest whole-character prefix of at most `limit` bytes.
Text CutAtCharacter(Text text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + (IsSjisLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > limit) break;
    end = next;
  }
  text.resize(end);
  return text;
}

Text TailText(const std::vector<std::string>& words) {
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined.push_back(' ');
    joined += words[i];
  }
  Text tail = SjisFromUtf8Lossy(joined, '?');
  tail.erase(0, tail.find_first_not_of(' ') == Text::npos ? tail.size() : tail.find_first_not_of(' '));
  return CutAtCharacter(UpperCaseAscii(std::move(tail)), kMaxTextLength);
}

}  // namespace

FatalCode FileErrorCode(int errnoValue, bool folderExists) {
  switch (errnoValue) {
    case ENOENT: return folderExists ? FatalCode::FileNotFound : FatalCode::PathNotFound;
    case ENOTDIR: return FatalCode::PathNotFound;
    case EIO: return FatalCode::DeviceFault;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FatalCode::DiskFull;
    case EMFILE:
    case ENFILE: return FatalCode::TooManyFiles;
    case EROFS: return FatalCode::WriteProtected;
    case EACCES:
    case EPERM:
    case EISDIR: return FatalCode::BadPath;
    default: return FatalCode::DeviceFault;
  }
}

struct Files::Channel {
  bool output = false;
  int fd = -1;            // input
  std::string buffer;     // input: bytes read but not yet taken
  std::size_t next = 0;
  bool atEnd = false;
  OutputFile file;        // output: replaces its target when the channel is closed

  ~Channel() {
    if (fd >= 0) ::close(fd);
  }

  // The next byte of an input file, or -1 at its end.
  int NextByte() {
    if (next == buffer.size()) {
      if (atEnd) return -1;
      buffer.resize(kReadChunk);
      ssize_t got;
      do got = ::read(fd, buffer.data(), buffer.size());
      while (got < 0 && errno == EINTR);
      if (got < 0) FailWithErrno(errno, true);
      buffer.resize(static_cast<std::size_t>(got));
      next = 0;
      if (got == 0) {
        atEnd = true;
        return -1;
      }
    }
    return static_cast<unsigned char>(buffer[next++]);
  }

  void PutBack() { --next; }
};

Files::Files(std::filesystem::path workdir, std::vector<std::string> tail, const StopFlag* stop)
    : workdir_(std::move(workdir)), tail_(TailText(tail)), stop_(stop) {}

Files::~Files() = default;  // each channel closes its file and removes an uncommitted output

bool Files::FolderExists() const {
  struct stat info;
  return ::stat(workdir_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A bare MS-DOS file name: anything that would leave the work folder is no proper name.
std::filesystem::path Files::PathOf(const Text& name) const {
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != Text::npos)
    FatalError(FatalCode::BadPath);
  return workdir_ / Utf8FromSjis(name);
}

void Files::CheckFree(int16_t channel) const {
  if (channel < 1 || channel > kMaxChannel) FatalError(FatalCode::BadChannel);
  if (channels_.count(channel) != 0) FatalError(FatalCode::ChannelOpen);
}

Files::Channel& Files::Open(int16_t channel, bool output) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) FatalError(FatalCode::BadChannel);
  if (it->second->output != output) FatalError(FatalCode::BadFileMode);
  return *it->second;
}

// Opened without waiting: a FIFO would block the open until a writer comes. Only a regular file
// is read; anything else (a FIFO, a device, a folder) cannot be opened as asked.
void Files::OpenForInput(const Text& name, int16_t channel) {
  lastFileName_ = name;
  CheckFree(channel);
  std::filesystem::path path = PathOf(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, FolderExists());
  auto opened = std::make_unique<Channel>();
  opened->fd = fd;
  struct stat info;
  if (::fstat(fd, &info) != 0) FailWithErrno(errno, true);
  if (!S_ISREG(info.st_mode)) FatalError(FatalCode::BadPath);
  channels_[channel] = std::move(opened);
}

void Files::OpenForOutput(const Text& name, int16_t channel) {
  lastFileName_ = name;
  CheckFree(channel);
  auto opened = std::make_unique<Channel>();
  opened->output = true;
  // TEST.PRN as a link: the link stays and the file it leads to gets the new content (with that
  // file's permissions), as an editor that saves through a link does; the link is never replaced
  // by a file of its own. A refusal of the program's own counts as the system's EACCES.
  if (std::error_code error = opened->file.Open(PathOf(name), stop_))
    FailWithErrno(error.default_error_condition().value(), FolderExists());
  channels_[channel] = std::move(opened);
}

Text Files::ReadLine(int16_t channel) {
  Channel& file = Open(channel, false);
  int byte = file.NextByte();
  if (byte < 0) FatalError(FatalCode::EndOfFile);
  Text line;
  std::size_t bytesRead = 0;
  for (; byte >= 0; byte = file.NextByte()) {
    if (byte == '\r') {
      if (file.NextByte() != '\n' && !file.atEnd) file.PutBack();
      break;
    }
    if (++bytesRead > kMaxLineBytes) FatalError(FatalCode::OutOfTextSpace);
    if (byte == 0) continue;
    // A text holds at most 32767 bytes.
    if (line.size() == kMaxTextLength) FatalError(FatalCode::OutOfTextSpace);
    line.push_back(static_cast<char>(byte));
  }
  return line;
}

void Files::WriteText(int16_t channel, const Text& text) {
  Channel& file = Open(channel, true);
  std::error_code error = file.file.Write(text + "\r\n");
  if (error.value() == ECANCELED) throw BreakSignal{};
  if (error) FailWithErrno(error.value(), true);
}

void Files::CloseFile(int16_t channel) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  std::unique_ptr<Channel> closing = std::move(it->second);
  channels_.erase(it);
  if (!closing->output) return;
  if (std::error_code error = closing->file.Commit()) FailWithErrno(error.value(), true);
  lastSaved_ = lastFileName_;
}

void Files::CloseAllFiles() {
  while (!channels_.empty()) CloseFile(channels_.begin()->first);
}

void Files::AbandonOutput() {
  for (auto it = channels_.begin(); it != channels_.end();) {
    if (it->second->output)
      it = channels_.erase(it);
    else
      ++it;
  }
}

Text Files::CommandLineText() const { return tail_; }

}  // namespace dsa98
