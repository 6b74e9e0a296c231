/*
 * Builds time-stamped names and turns the error codes of the output-file functions into HostError
 * exceptions that name the path. A screenshot passes through most of it: its name comes from the
 * local time, its bytes from the screen, and WriteNewFileInFolder places them.
 */
#include "host/output_files.h"

#include <system_error>

#include "render/screenshot.h"
#include "runtime/host_error.h"
#include "runtime/output_file.h"

namespace dsa98 {

std::string ShownPath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // The path is shown as given if it cannot be made absolute. The normalising works on the text
  // alone, so symbolic links are not resolved.
  return error ? path.string() : absolute.lexically_normal().string();
}

std::string TimeStampedName(const std::tm& localTime, std::string_view extension) {
  char name[64];
  // The fields are zero-padded, as in dsa98-20240305-140709, so names sort by time.
  std::strftime(name, sizeof name, "dsa98-%Y%m%d-%H%M%S", &localTime);
  return std::string(name) + std::string(extension);
}

std::filesystem::path WriteNewFileInFolder(const std::filesystem::path& folder, const std::string& name,
                                           std::string_view bytes) {
  std::filesystem::path placed;
  if (std::error_code error = WriteNewOutputFile(folder, name, bytes, placed))
    throw HostError(HostErrorKind::Output, "cannot write " + (folder / name).string() + ": " + OutputErrorText(error));
  return placed;
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes, const StopFlag* stop) {
  if (std::error_code error = WriteOutputFile(path, bytes, stop))
    throw HostError(HostErrorKind::Output, "cannot write " + path.string() + ": " + OutputErrorText(error));
}

std::string ScreenshotName(const std::tm& localTime) { return TimeStampedName(localTime, ".png"); }

std::filesystem::path SaveScreenshotInFolder(const Screen& screen, const std::filesystem::path& folder,
                                             const std::tm& localTime) {
  return WriteNewFileInFolder(folder, ScreenshotName(localTime), ScreenshotPng(screen));
}

}  // namespace dsa98
