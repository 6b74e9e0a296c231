// A picture of the screen as the user saw it: a 640 x 400 RGB PNG.
#pragma once

#include <filesystem>

#include "console/screen.h"

namespace dsa98 {

// Writes the composed frame as an 8-bit RGB PNG. Throws a HostError (Output), naming the file, when
// it cannot be written. Written as an OutputFile: a failure leaves the old file (or the device) as
// it was and no file of the program's own behind.
void WriteScreenshotPng(const Screen& screen, const std::filesystem::path& path);

}  // namespace dsa98
