/*
 * Turns the composed screen into a PNG, either as bytes for the caller or as a file. A frame is
 * composed into an RGB buffer, encoded in memory, then returned or handed to an OutputFile. The
 * encoder reports failure through its reason string, and the public functions turn that into a
 * HostError, so no caller sees a partial picture.
 */
#include "platform/render/screenshot.h"

#include <png.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/render/renderer.h"
#include "runtime/host_error.h"
#include "runtime/output_file.h"

namespace dsa98 {

namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, const std::string& reason) {
  throw HostError(HostErrorKind::Output, std::string(what) + " the screenshot " + path.string() + ": " + reason);
}

// The PNG file's bytes, made in memory so that the file is written and checked in one place.
// Empty, with libpng's `reason`, when they cannot be made.
std::string EncodePng(const uint8_t* rgb, int width, int height, std::string& reason) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::string png;
  // With a null buffer libpng only reports the size needed; the second call fills the buffer and
  // sets size to the bytes written, hence the second resize. A row stride of 0 means rows packed
  // without gaps.
  bool encoded = png_image_write_to_memory(&image, nullptr, &size, 0, rgb, 0, nullptr) != 0;
  if (encoded) {
    png.resize(size);
    encoded = png_image_write_to_memory(&image, png.data(), &size, 0, rgb, 0, nullptr) != 0;
    png.resize(size);
  }
  reason = encoded ? "" : image.message;
  png_image_free(&image);
  if (!encoded) png.clear();
  return png;
}

std::vector<uint8_t> Frame(const Screen& screen) {
  std::vector<uint8_t> rgb(kFrameBytes);
  ComposeFrame(screen, rgb.data());
  return rgb;
}

}  // namespace

// The temporary vector lives until the full expression ends, so the pointer stays valid throughout
// the call.
std::string ScreenshotPng(const Screen& screen) { return RgbPng(Frame(screen).data(), kPixelWidth, kPixelHeight); }

std::string RgbPng(const uint8_t* rgb, int width, int height) {
  std::string reason;
  std::string png = EncodePng(rgb, width, height, reason);
  if (!reason.empty()) throw HostError(HostErrorKind::Output, "cannot encode the screenshot: " + reason);
  return png;
}

void WriteScreenshotPng(const Screen& screen, const std::filesystem::path& path, const std::atomic<bool>* stopWaiting) {
  WriteRgbPng(Frame(screen).data(), kPixelWidth, kPixelHeight, path, stopWaiting);
}

void WriteRgbPng(const uint8_t* rgb, int width, int height, const std::filesystem::path& path,
                 const std::atomic<bool>* stopWaiting) {
  std::string reason;
  const std::string png = EncodePng(rgb, width, height, reason);
  // Encoding comes before Open, so a picture that cannot be encoded never touches the destination.
  if (!reason.empty()) Fail("cannot write", path, reason);
  OutputFile file;
  if (std::error_code error = file.Open(path, stopWaiting)) Fail("cannot create", path, OutputErrorText(error));
  if (std::error_code error = file.Write(png)) Fail("cannot write", path, OutputErrorText(error));
  if (std::error_code error = file.Commit()) Fail("cannot write", path, OutputErrorText(error));
}

}  // namespace dsa98
