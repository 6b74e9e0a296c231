// A picture as the bytes of a PNG file, for an HTTP answer: nothing is written to disk.
#pragma once

#include <string>

#include "render/rgb_image.h"

namespace dsa98 {

// Throws std::bad_alloc when libpng fails (it fails only for want of memory here).
std::string EncodeRgbPng(const RgbImage& image);

}  // namespace dsa98
