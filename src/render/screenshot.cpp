/*
 * Composes the screen into a picture, encodes it as PNG in memory, and either returns the bytes or
 * writes them to a file. Both ways share EncodePng, which reports failure through its reason
 * string; the callers turn that into a HostError. The file steps run in the order open, write,
 * commit, and the first error ends them.
 */
#include "render/screenshot.h"

#include <png.h>

#include <string>
#include <system_error>

#include "render/renderer.h"
#include "runtime/host_error.h"
#include "runtime/output_file.h"

namespace dsa98 {

namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, const std::string& reason) {
  throw HostError(HostErrorKind::Output, std::string(what) + " the screenshot " + path.string() + ": " + reason);
}

// The PNG file's bytes, made in memory so that the file is written and checked in one place.
// Empty, with libpng's `reason`, when they cannot be made.
std::string EncodePng(const RgbImage& picture, std::string& reason) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_RGB;
  const uint8_t* rgb = picture.bytes().data();
  png_alloc_size_t size = 0;
  std::string png;
  // With no buffer, libpng only works out the size; the row stride 0 means rows without gaps, as
  // RgbImage keeps them.
  bool encoded = png_image_write_to_memory(&image, nullptr, &size, 0, rgb, 0, nullptr) != 0;
  if (encoded) {
    png.resize(size);
    encoded = png_image_write_to_memory(&image, png.data(), &size, 0, rgb, 0, nullptr) != 0;
    // The second call sets size to the bytes really written.
    png.resize(size);
  }
  // An empty reason is the callers' sign of success.
  reason = encoded ? "" : image.message;
  png_image_free(&image);
  if (!encoded) png.clear();
  return png;
}

RgbImage Frame(const Screen& screen) {
  RgbImage image(kPixelWidth, kPixelHeight);
  ComposeFrame(screen, image.frame());
  return image;
}

}  // namespace

std::string ScreenshotPng(const Screen& screen) { return RgbPng(Frame(screen)); }

std::string RgbPng(const RgbImage& image) {
  std::string reason;
  std::string png = EncodePng(image, reason);
  if (!reason.empty()) throw HostError(HostErrorKind::Output, "cannot encode the screenshot: " + reason);
  return png;
}

void WriteScreenshotPng(const Screen& screen, const std::filesystem::path& path, const StopFlag* stop) {
  WriteRgbPng(Frame(screen), path, stop);
}

void WriteRgbPng(const RgbImage& image, const std::filesystem::path& path, const StopFlag* stop) {
  std::string reason;
  // Encoding comes before Open, so a picture that cannot be encoded never touches the path.
  const std::string png = EncodePng(image, reason);
  if (!reason.empty()) Fail("cannot write", path, reason);
  OutputFile file;
  if (std::error_code error = file.Open(path, stop)) Fail("cannot create", path, OutputErrorText(error));
  if (std::error_code error = file.Write(png)) Fail("cannot write", path, OutputErrorText(error));
  if (std::error_code error = file.Commit()) Fail("cannot write", path, OutputErrorText(error));
}

}  // namespace dsa98
