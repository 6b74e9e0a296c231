// An output file written so that the program never removes or replaces what it did not create, and
// a failed write leaves the old content whole.
//
// Where the bytes go is found first (output_target.h: links followed, streams, devices, the rules
// of shared sticky folders). Then:
// - A regular file, or none yet, gets its new content in a temporary of the program's own beside
//   it (temporary_file.h), which takes its place on Commit, after an fsync. The new file keeps the
//   old one's permissions without the set-uid, set-gid and sticky bits, and its owner and group; a
//   new one gets 0666 less the umask. Until Commit the old file is whole; an output that is not
//   committed removes its own file and nothing else.
// - A regular file that has other hard links, whose owner or group could not be given to a new
//   file, or whose folder may not be written, keeps its inode: the content is held until Commit
//   and then written over the old content (what goes past the old end first, so that a full disk
//   leaves the old content as it was), cut to its length, with the set-uid and set-gid bits
//   cleared as the kernel clears them for a writer without privileges.
// - A stream, a device or a FIFO is written in place as it comes: never created, emptied, renamed
//   over or removed. A FIFO without a reader is refused (ENXIO) instead of waited for; a write
//   that must wait for the reader waits until it can go on or the flag given to Open is set
//   (ECANCELED). A folder is refused (EISDIR).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "runtime/stop_flag.h"

namespace dsa98 {

struct OutputTarget;

class OutputFile {
 public:
  OutputFile() = default;
  // An output not committed is abandoned.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Each returns the system's error or the program's refusal (output_target.h), or none. After an
  // error the output is abandoned.
  [[nodiscard]] std::error_code Open(const std::filesystem::path& target, const StopFlag* stop = nullptr);
  // A new file in the folder, under `name` or, when that is taken, "STEM-2.EXT", "STEM-3.EXT", ...
  // up to 100: an existing file is never replaced. placed() names it after Commit.
  [[nodiscard]] std::error_code OpenNew(const std::filesystem::path& folder, const std::string& name);
  [[nodiscard]] std::error_code Write(std::string_view bytes);
  // Flushes the bytes to the disk and puts them in the target's place.
  [[nodiscard]] std::error_code Commit();
  // Closes the output and removes the program's own file; the target stays as it was.
  void Abandon();

  const std::filesystem::path& placed() const { return placed_; }

 private:
  // How the bytes reach the target.
  enum class Way {
    Replace,  // into a temporary renamed over the target
    Place,    // into a temporary given a name that is free
    Over,     // held, then written over the target's old content
    Through,  // written in place as they come
  };
  std::error_code OpenThrough(const OutputTarget& target);
  std::error_code OpenToReplace(const OutputTarget& target);
  std::error_code OpenOver(const OutputTarget& target);
  std::error_code OpenToCreate(const OutputTarget& target);
  std::error_code WriteOut(std::string_view bytes);
  std::error_code WriteOverOldContent();
  std::error_code PutInPlace();
  std::error_code PlaceUnderAFreeName();
  std::error_code Close();
  std::error_code Failed(std::error_code error);
  bool AwaitRoom();

  int fd_ = -1;
  Way way_ = Way::Through;
  const StopFlag* stop_ = nullptr;
  std::filesystem::path target_;     // the file the content is for, links followed
  std::filesystem::path temporary_;  // the program's own file beside it; empty when there is none
  mode_t mode_ = 0;                  // the mode the new file gets
  std::string held_;                 // the content written over the old one on Commit
  std::string name_;                 // a new file's wished name
  std::filesystem::path placed_;
};

// What went wrong, for a message: the system's text, with a word on what it means here.
std::string OutputErrorText(const std::error_code& error);

// Open, Write and Commit in one call.
[[nodiscard]] std::error_code WriteOutputFile(const std::filesystem::path& target, std::string_view bytes,
                                              const StopFlag* stop = nullptr);
// OpenNew, Write and Commit in one call; `placed` is the path the file got.
[[nodiscard]] std::error_code WriteNewOutputFile(const std::filesystem::path& folder, const std::string& name,
                                                 std::string_view bytes, std::filesystem::path& placed);

}  // namespace dsa98
