#include "platform/render/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/render/renderer.h"
#include "runtime/host_error.h"

namespace dsa98 {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& reason) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  throw HostError(HostErrorKind::Output, "cannot write the screenshot " + path.string() + ": " + reason);
}

}  // namespace

void WriteScreenshotPng(const Screen& screen, const std::filesystem::path& path) {
  std::vector<uint8_t> rgb(kFrameBytes);
  ComposeFrame(screen, rgb.data());

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    throw HostError(HostErrorKind::Output, "cannot create the screenshot " + path.string() + ": " + std::strerror(errno));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPixelWidth;
  image.height = kPixelHeight;
  image.format = PNG_FORMAT_RGB;
  bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  std::string reason = written ? "" : image.message;
  png_image_free(&image);
  errno = 0;
  bool closed = std::fclose(file) == 0;
  if (!written) Fail(path, reason);
  if (!closed) Fail(path, std::strerror(errno));
}

}  // namespace dsa98
