// A picture of the screen as the user saw it: a 640 x 400 RGB PNG.
#pragma once

#include <filesystem>
#include <string>

#include "console/screen.h"
#include "render/rgb_image.h"
#include "runtime/stop_flag.h"

namespace dsa98 {

// Writes the composed frame as an 8-bit RGB PNG. Throws a HostError (Output), naming the file, when
// it cannot be written. Written as an OutputFile: a failure leaves the old file (or the device) as
// it was and no file of the program's own behind.
// A write that has to wait (a FIFO whose reader is slow) ends once `stop` is set.
void WriteScreenshotPng(const Screen& screen, const std::filesystem::path& path, const StopFlag* stop = nullptr);
// The same for any picture.
void WriteRgbPng(const RgbImage& image, const std::filesystem::path& path, const StopFlag* stop = nullptr);

// The bytes of such a PNG file. Throws a HostError (Output) when they cannot be made.
std::string ScreenshotPng(const Screen& screen);
std::string RgbPng(const RgbImage& image);

}  // namespace dsa98
