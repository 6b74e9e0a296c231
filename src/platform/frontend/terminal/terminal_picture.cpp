/*
 * Encodes an RGB picture as the escape sequences of two terminal graphics protocols. For sixel the
 * pixels are first reduced to palette indices, which libsixel encodes and hands back piece by
 * piece through Append. For kitty the raw RGB bytes are compressed by zlib, written as Base64 and
 * cut into chunks. Both ways build the whole result in one string and throw std::runtime_error
 * when their library fails.
 */
#include "platform/frontend/terminal/terminal_picture.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <sixel.h>
#include <zlib.h>

namespace dsa98 {

namespace {

constexpr int kMaxColours = 256;  // what a sixel image's registers hold
constexpr std::size_t kKittyChunk = 4096;

// The picture as palette indices and the palette, every colour kept while there are no more
// than 256 (the screen has at most a few dozen); past that the nearest one already in it.
struct Indexed {
  // One byte a pixel: pixel i has the colour that starts at palette[3 * indices[i]].
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;  // r, g, b a colour
};

int Distance(const uint8_t* a, const uint8_t* b) {
  int sum = 0;
  for (int k = 0; k < 3; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return sum;
}

// An exact match is looked for first, so a colour enters the palette once. The palette stops
// growing at 256 colours, which keeps every index within a byte.
uint8_t IndexOf(const uint8_t* pixel, std::vector<uint8_t>& palette) {
  const int colours = static_cast<int>(palette.size() / 3);
  for (int i = 0; i < colours; ++i)
    if (palette[3 * i] == pixel[0] && palette[3 * i + 1] == pixel[1] && palette[3 * i + 2] == pixel[2])
      return static_cast<uint8_t>(i);
  if (colours < kMaxColours) {
    palette.insert(palette.end(), pixel, pixel + 3);
    return static_cast<uint8_t>(colours);
  }
  int best = 0;
  for (int i = 1; i < colours; ++i)
    if (Distance(pixel, &palette[3 * i]) < Distance(pixel, &palette[3 * best])) best = i;
  return static_cast<uint8_t>(best);
}

Indexed IndexedOf(const RgbImage& picture) {
  Indexed out;
  const std::span<const uint8_t> bytes = picture.bytes();
  out.indices.resize(bytes.size() / 3);
  const uint8_t* last = nullptr;
  uint8_t lastIndex = 0;
  for (std::size_t i = 0; i < out.indices.size(); ++i) {
    const uint8_t* pixel = bytes.data() + 3 * i;
    // Neighbouring pixels are often equal, so the palette is searched only where the colour
    // changes. `last` points into the picture's own bytes, which outlive the loop.
    if (!last || pixel[0] != last[0] || pixel[1] != last[1] || pixel[2] != last[2]) {
      lastIndex = IndexOf(pixel, out.palette);
      last = pixel;
    }
    out.indices[i] = lastIndex;
  }
  return out;
}

int Append(char* data, int size, void* target) {
  static_cast<std::string*>(target)->append(data, static_cast<std::size_t>(size));
  return size;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  // Three bytes become four digits of 6 bits, and a short last group is filled up with \"=\": the
  // single byte 0x4D gives 19 and 16, so \"TQ==\".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0, c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const uint32_t triple = a << 16 | b << 8 | c;
    out += kDigits[triple >> 18 & 63];
    out += kDigits[triple >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[triple >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return out;
}

}  // namespace

std::string SixelOf(const RgbImage& picture) {
  Indexed indexed = IndexedOf(picture);
  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  // libsixel passes &out back to Append with each piece, so `out` has to live until the encoding
  // is done.
  if (SIXEL_FAILED(sixel_output_new(&output, Append, &out, nullptr)))
    throw std::runtime_error("libsixel cannot make its output");
  if (SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(indexed.palette.size() / 3), nullptr))) {
    sixel_output_unref(output);
    throw std::runtime_error("libsixel cannot make its palette");
  }
  sixel_dither_set_palette(dither, indexed.palette.data());
  // PAL8 tells libsixel that the pixels are already indices into the palette just set, one byte
  // each.
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  const SIXELSTATUS status =
      sixel_encode(indexed.indices.data(), picture.width(), picture.height(), 8, dither, output);
  // Both objects are released before the status is looked at, so a failure leaks neither.
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  if (SIXEL_FAILED(status)) throw std::runtime_error("libsixel cannot encode the picture");
  return out;
}

std::string KittyOf(const RgbImage& picture, int columns, int lines) {
  const std::span<const uint8_t> bytes = picture.bytes();
  // `size` goes into compress2 as the room there is and comes out as the bytes used, hence the
  // resize after it.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> compressed(size);
  if (compress2(compressed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("zlib cannot compress the picture");
  compressed.resize(size);
  const std::string data = Base64(compressed);
  std::string out;
  // 10000 digits go out as chunks of 4096, 4096 and 1808. The protocol wants each chunk but the
  // last to be a multiple of 4 digits long, which 4096 is.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kKittyChunk) {
    const bool last = at + kKittyChunk >= data.size();
    out += "\x1b_G";
    // The first chunk alone carries the picture's keys; later ones have just m, which is 1 while
    // more follow. The fixed i and p make a new picture replace the old one, q=2 keeps the
    // terminal from answering into the key input, and z=-1 puts the picture under the text.
    if (at == 0)
      out += "a=T,f=24,o=z,i=1,p=1,q=2,C=1,z=-1,s=" + std::to_string(picture.width()) +
             ",v=" + std::to_string(picture.height()) + ",c=" + std::to_string(columns) +
             ",r=" + std::to_string(lines) + ",";
    out += last ? "m=0;" : "m=1;";
    out += data.substr(at, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace dsa98
