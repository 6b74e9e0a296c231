// The host's own output files: new time-stamped files in the work folder, and a file replaced
// whole after every sweep. Both are OutputFiles: content is written under a temporary name of the
// program's own and given its name only once it is complete, so that no reader ever sees half of it.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "runtime/stop_flag.h"

namespace dsa98 {

// The path as the user reads it in a message: absolute, without "." and ".." steps.
std::string ShownPath(const std::filesystem::path& path);

// "dsa98-YYYYMMDD-HHMMSS" and the extension, for the local time given.
std::string TimeStampedName(const std::tm& localTime, std::string_view extension);

// Writes the bytes as a new file into the folder under the name, or "stem-2.ext", "stem-3.ext",
// ... when that name is taken: an existing file is never replaced (OutputFile::OpenNew). Returns
// the path. Throws HostError (Output) naming the file when it cannot be written.
std::filesystem::path WriteNewFileInFolder(const std::filesystem::path& folder, const std::string& name,
                                           std::string_view bytes);

// "dsa98-YYYYMMDD-HHMMSS.png" for the local time given.
std::string ScreenshotName(const std::tm& localTime);
// Writes the screen as a PNG into the folder under ScreenshotName (with "-2", "-3", ... before
// ".png" when that name is taken: an existing file is never replaced) and returns its path.
// Throws HostError (Output) naming the folder when it cannot be written.
std::filesystem::path SaveScreenshotInFolder(const Screen& screen, const std::filesystem::path& folder,
                                             const std::tm& localTime);

// Puts the bytes in the file's place as an OutputFile does: a regular file (or none yet) is
// replaced by a new one renamed over it, a symbolic link is followed, a device or a FIFO is
// written in place and never removed. Throws HostError (Output) naming the file when it cannot
// be written.
// A write that has to wait for a FIFO's reader ends once `stop` is set.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes, const StopFlag* stop = nullptr);

}  // namespace dsa98
