// The frames of the remote seat read back as the page reads them, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "console/screen.h"

namespace dsa98 {

struct DecodedFrame {
  bool whole = false;
  int layerHeight = 0;
  uint32_t version = 0;
  struct Band {
    int plane, first, rows;
  };
  std::vector<Band> bands;
};

// Applies the message to the planes (screen: colour numbers, layer: RGBA) and tells what it held.
inline DecodedFrame ApplyFrame(const std::string& message, std::vector<uint8_t>& screen, std::vector<uint8_t>& layer) {
  DecodedFrame frame;
  const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
  if (message.size() < 8 || bytes[0] != 1) return frame;
  frame.whole = bytes[1] & 1;
  frame.layerHeight = bytes[2] | bytes[3] << 8;
  frame.version = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t{bytes[7]} << 24;
  std::vector<uint8_t> body(64u << 20);
  uLongf size = body.size();
  if (uncompress(body.data(), &size, bytes + 8, message.size() - 8) != Z_OK) return frame;
  body.resize(size);
  screen.resize(std::size_t{kPixelWidth} * kPixelHeight);
  layer.resize(std::size_t{kPixelWidth} * frame.layerHeight * 4);
  for (std::size_t at = 0; at + 5 <= body.size();) {
    DecodedFrame::Band band{body[at], body[at + 1] | body[at + 2] << 8, body[at + 3] | body[at + 4] << 8};
    at += 5;
    const std::size_t rowBytes = band.plane == 0 ? kPixelWidth : kPixelWidth * 4;
    std::vector<uint8_t>& plane = band.plane == 0 ? screen : layer;
    std::copy(body.begin() + at, body.begin() + at + band.rows * rowBytes, plane.begin() + band.first * rowBytes);
    at += band.rows * rowBytes;
    frame.bands.push_back(band);
  }
  return frame;
}

}  // namespace dsa98
