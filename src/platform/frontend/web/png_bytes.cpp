/*
 * Packs an RGB picture into a PNG held in memory: libpng hands its output to Append, which grows
 * the string EncodeRgbPng returns, and an error inside libpng ends as std::bad_alloc.
 */
#include "platform/frontend/web/png_bytes.h"

#include <csetjmp>
#include <new>

#include <png.h>

namespace dsa98 {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The bytes are already in the string. Given a null flush, libpng would use its own, which takes
// the io pointer for a FILE*.
void Flush(png_structp) {}

}  // namespace

std::string EncodeRgbPng(const RgbImage& image) {
  const int width = image.width(), height = image.height();
  const uint8_t* rgb = image.bytes().data();
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error in a later libpng call jumps back here with a nonzero value. png and info are set
  // before this and left alone until the cleanup, so they can still be freed.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::bad_alloc();
  }
  png_set_write_fn(png, &bytes, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows lie end to end, three bytes a pixel: at width 640, row 2 starts at byte 3840.
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace dsa98
