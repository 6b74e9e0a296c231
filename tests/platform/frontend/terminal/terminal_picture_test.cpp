// The screen's pictures for the terminal: sixel through libsixel (decoded again by its decoder),
// and kitty's chunks of compressed RGB.
#include "platform/frontend/terminal/terminal_picture.h"

#include <gtest/gtest.h>

#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dsa98 {
namespace {

// Every colour kept (within the percentages of a sixel colour register) while there are no more
// than a sixel image holds; past that the others take the nearest one kept.
TEST(TerminalPictureTest, SixelKeepsTheColoursAndTheSize) {
  RgbImage picture(20, 20);  // 200 colours
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) picture.Put(x, y, Rgb{static_cast<uint8_t>(x / 2 * 25), static_cast<uint8_t>(y * 8), 0});
  picture.Put(0, 0, Rgb{255, 140, 0});
  std::string sixel = SixelOf(picture);
  ASSERT_EQ(sixel.rfind("\x1bP", 0), 0u);
  ASSERT_TRUE(sixel.ends_with("\x1b\\"));
  unsigned char *pixels = nullptr, *palette = nullptr;
  int width = 0, height = 0, colours = 0;
  ASSERT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()), static_cast<int>(sixel.size()),
                                             &pixels, &width, &height, &palette, &colours, nullptr)));
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 20);
  int far = 0;
  for (int i = 0; i < width * height; ++i) {
    const Rgb want = picture.At(i % width, i / width);
    const uint8_t channels[3] = {want.red, want.green, want.blue};
    for (int k = 0; k < 3; ++k) far += std::abs(palette[3 * pixels[i] + k] - channels[k]) > 2;
  }
  std::free(pixels);
  std::free(palette);
  EXPECT_EQ(far, 0);

  RgbImage many(300, 1);  // 300 colours: 256 kept, the others the nearest of those
  for (int x = 0; x < 300; ++x) many.Put(x, 0, Rgb{static_cast<uint8_t>(x % 256), static_cast<uint8_t>(x / 256 * 3), 0});
  EXPECT_FALSE(SixelOf(many).empty());
}

TEST(TerminalPictureTest, KittyInChunksOfAtMost4096UnderTheText) {
  RgbImage picture(640, 400);
  for (int x = 0; x < 640; x += 3) picture.Put(x, x % 400, Rgb{static_cast<uint8_t>(x), 7, 200});
  const std::string kitty = KittyOf(picture, 160, 50);
  ASSERT_EQ(kitty.rfind("\x1b_Ga=T,f=24,o=z,i=1,p=1,q=2,C=1,z=-1,s=640,v=400,c=160,r=50,m=1;", 0), 0u);
  std::string data;
  std::size_t chunks = 0;
  for (std::size_t at = 0; at < kitty.size();) {
    const std::size_t semicolon = kitty.find(';', at), end = kitty.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string chunk = kitty.substr(semicolon + 1, end - semicolon - 1);
    EXPECT_LE(chunk.size(), 4096u);
    data += chunk;
    ++chunks;
    const bool last = kitty.substr(at, semicolon - at).find("m=0") != std::string::npos;
    at = end + 2;
    EXPECT_EQ(last, at == kitty.size());
  }
  EXPECT_GT(chunks, 1u);
  // Base64 back to bytes, then inflated: the picture's own bytes.
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : data) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c == '=' ? nullptr : std::strchr(digits, c);
    if (!at) continue;
    bits = bits << 6 | static_cast<uint32_t>(at - digits);
    if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8));
  }
  std::vector<uint8_t> rgb(picture.bytes().size());
  uLongf size = rgb.size();
  ASSERT_EQ(uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()), Z_OK);
  EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), picture.bytes().begin()));
}

}  // namespace
}  // namespace dsa98
