// A picture as the bytes of a PNG file, for an HTTP answer: nothing is written to disk.
#pragma once

#include <cstdint>
#include <string>

namespace dsa98 {

// width x height RGB pixels, rows top to bottom. Throws std::bad_alloc when libpng fails (it
// fails only for want of memory here).
std::string EncodeRgbPng(const uint8_t* rgb, int width, int height);

}  // namespace dsa98
