#include "platform/frontend/window_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "platform/render/renderer.h"
#include "platform/render/screenshot.h"
#include "runtime/host_error.h"

namespace dsa98 {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kMostNameTries = 100;

// Gives the file its name unless that name is taken (errno EEXIST then).
bool PlaceWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: a second link fails just as well on a
  // name that is taken.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

PictureRect FitPicture(int outputWidth, int outputHeight) {
  PictureRect rect;
  const int scale = std::min(outputWidth / kPixelWidth, outputHeight / kPixelHeight);
  if (scale >= 1) {
    rect.width = kPixelWidth * scale;
    rect.height = kPixelHeight * scale;
  } else if (int64_t{outputWidth} * kPixelHeight <= int64_t{outputHeight} * kPixelWidth) {
    rect.width = std::max(outputWidth, 1);
    rect.height = std::max(outputWidth * kPixelHeight / kPixelWidth, 1);
  } else {
    rect.height = std::max(outputHeight, 1);
    rect.width = std::max(outputHeight * kPixelWidth / kPixelHeight, 1);
  }
  rect.x = (outputWidth - rect.width) / 2;
  rect.y = (outputHeight - rect.height) / 2;
  return rect;
}

bool CursorLit(int64_t msSinceShown) { return msSinceShown / kCursorBlinkMs % 2 == 0; }

void DrawCursor(uint8_t* rgb, int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
    uint8_t* pixel = rgb + (static_cast<std::size_t>(y) * kPixelWidth + (column - 1) * kCellWidth) * 3;
    for (int k = 0; k < kCellWidth * 3; ++k) pixel[k] = static_cast<uint8_t>(~pixel[k]);
  }
}

std::string ScreenshotName(const std::tm& localTime) {
  char name[64];
  std::strftime(name, sizeof name, "dsa98-%Y%m%d-%H%M%S.png", &localTime);
  return name;
}

// The picture is written under a temporary name of its own and then given its name, which must
// not exist yet: a screenshot never replaces a file, its own earlier ones included.
std::filesystem::path SaveScreenshotInFolder(const Screen& screen, const std::filesystem::path& folder,
                                             const std::tm& localTime) {
  std::string pattern = (folder / ".dsa98-screenshot-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    throw HostError(HostErrorKind::Output, "cannot write a screenshot into " + folder.string() + ": " + std::strerror(errno));
  close(fd);
  const std::filesystem::path temporary = pattern;
  WriteScreenshotPng(screen, temporary);  // removes the file itself when it fails

  const std::string name = ScreenshotName(localTime);
  const std::string stem = name.substr(0, name.size() - 4);
  for (int k = 1; k <= kMostNameTries; ++k) {
    const std::filesystem::path target = folder / (k == 1 ? name : stem + "-" + std::to_string(k) + ".png");
    if (PlaceWithoutReplacing(temporary, target)) return target;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  throw HostError(HostErrorKind::Output, "cannot name the screenshot in " + folder.string() + ": " + std::strerror(error));
}

}  // namespace dsa98
