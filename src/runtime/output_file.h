// An output file written so that the program never removes or replaces what it did not create.
//
// A target that is a regular file, or that does not exist yet, gets its new content in a file
// of the program's own beside it (".NAME.XXXXXXXX.tmp", created with O_EXCL), which takes the
// target's place on Commit, after an fsync, with the old file's permissions. Until then the old
// file is whole; an output that is not committed removes its own file and nothing else.
//
// A symbolic link is followed: the link stays, and the file it leads to is the one replaced (or
// created, for a link that leads nowhere yet), as if the program had written through the link.
//
// A target that is not a regular file (a device, a FIFO, or a link to one) is written in place:
// opened without blocking and never created, truncated, renamed over or removed. A FIFO without
// a reader is refused (ENXIO) instead of waited for; a write that must wait for the reader waits
// until it can go on or the flag given to Open is set (ECANCELED). A folder is refused (EISDIR).
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace dsa98 {

class OutputFile {
 public:
  OutputFile() = default;
  // An output not committed is abandoned.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Each returns the system's error, or none. After an error the output is abandoned.
  [[nodiscard]] std::error_code Open(const std::filesystem::path& target,
                                     const std::atomic<bool>* stopWaiting = nullptr);
  [[nodiscard]] std::error_code Write(std::string_view bytes);
  // Flushes the bytes to the disk and puts them in the target's place.
  [[nodiscard]] std::error_code Commit();
  // Closes the output and removes the program's own file; the target stays as it was.
  void Abandon();

 private:
  std::error_code OpenInPlace(const std::filesystem::path& target);
  std::error_code OpenBeside(const std::filesystem::path& target);
  std::error_code Failed(int errnoValue);
  bool AwaitRoom();

  int fd_ = -1;
  const std::atomic<bool>* stopWaiting_ = nullptr;
  std::filesystem::path target_;     // the file the content is for, links followed
  std::filesystem::path temporary_;  // the program's own file beside it; empty when in place
};

// What went wrong, for a message: the system's text, with a word on what it means here.
std::string OutputErrorText(const std::error_code& error);

// Open, Write and Commit in one call.
[[nodiscard]] std::error_code WriteOutputFile(const std::filesystem::path& target, std::string_view bytes,
                                              const std::atomic<bool>* stopWaiting = nullptr);

}  // namespace dsa98
