// The files written at the end of a run: the PNG screenshot and the text dump.
#include "render/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/renderer.h"
#include "render/text_dump.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

// A screen with something of each kind: a red row and a white column that cross, text in the first
// and the last cell, a double-byte pair and a half-width katakana. The column is drawn second, so
// the crossing at (320, 200) is white.
Screen SampleScreen() {
  Screen screen;
  for (int x = 0; x < kPixelWidth; ++x) screen.pixels[200 * kPixelWidth + x] = 2;
  for (int y = 0; y < kPixelHeight; ++y) screen.pixels[y * kPixelWidth + 320] = 7;
  screen.Cell(1, 1) = TextCell{'A', CellPart::Single, 7};
  screen.Cell(2, 1) = TextCell{0x8E, CellPart::Lead, 7};  // 周
  screen.Cell(2, 2) = TextCell{0xFC, CellPart::Trail, 7};
  screen.Cell(2, 3) = TextCell{0xB1, CellPart::Single, 2};  // ｱ
  screen.Cell(25, 80) = TextCell{'Z', CellPart::Single, 7};
  return screen;
}

TEST(Screenshot, PngHoldsTheComposedFrame) {
  testing::TempFolder folder;
  const Screen screen = SampleScreen();
  const auto path = folder.path() / "shot.png";
  WriteScreenshotPng(screen, path);

  png_image image{};
  // libpng's simplified reader wants the version set and the rest of the structure zero before the
  // first call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 400u);
  EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
  // Set between the two read calls, this makes libpng deliver three bytes a pixel, as RgbImage
  // holds them. PNG_IMAGE_SIZE depends on the format, so the buffer is sized only afterwards.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr), 0) << image.message;

  RgbImage expected(kPixelWidth, kPixelHeight);
  ComposeFrame(screen, expected.frame());
  ASSERT_EQ(read.size(), expected.bytes().size());
  EXPECT_TRUE(std::equal(read.begin(), read.end(), expected.bytes().begin()));
  // Fixed values, independent of ComposeFrame: pixel (10, 200) starts at byte (200 * 640 + 10) * 3
  // = 384030.
  EXPECT_EQ(read[(200 * 640 + 10) * 3 + 0], 255);  // the red line
  EXPECT_EQ(read[(200 * 640 + 10) * 3 + 1], 0);
}

TEST(Screenshot, AFileThatCannotBeCreatedIsAClearError) {
  testing::TempFolder folder;
  // The parent folder is missing, so the file cannot be created.
  const auto path = folder.path() / "no-such-folder" / "shot.png";
  try {
    WriteScreenshotPng(SampleScreen(), path);
    // Reached only when nothing was thrown. An exception of a type not derived from
    // std::runtime_error leaves the test body and fails it too.
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot create the screenshot " + path.string()), std::string::npos)
        << e.what();
  }
}

TEST(TextDump, TwentyFiveLinesOfEightyColumns) {
  const std::string dump = TextDump(SampleScreen());
  std::vector<std::string> lines;
  // Each line must end with a line feed, the last one included, and start moves past it; the loop
  // ends exactly at the end of the dump.
  for (std::size_t start = 0; start < dump.size();) {
    std::size_t end = dump.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the last line has no line end";
    lines.push_back(dump.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "A" + std::string(79, ' '));
  // Two columns for the first character, one for the second and 77 blanks make 80 columns, though
  // the UTF-8 string has 83 bytes.
  EXPECT_EQ(lines[1], "周ｱ" + std::string(77, ' '));  // the double-byte character once
  EXPECT_EQ(lines[2], std::string(80, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + "Z");
}

TEST(TextDump, CellsWithoutACharacterOfTheirOwnBecomeReplacementCharacters) {
  Screen screen;
  screen.Cell(1, 1) = TextCell{0x1B, CellPart::Single, 7};  // ESC: never to a reader's terminal
  screen.Cell(1, 2) = TextCell{0x40, CellPart::Trail, 7};   // a trail without its lead
  screen.Cell(1, 80) = TextCell{0x8E, CellPart::Lead, 7};   // a lead without its trail
  const std::string dump = TextDump(screen);
  // Each such cell gives one replacement character, so the line keeps 2 + 77 + 1 = 80 columns.
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "\uFFFD\uFFFD" + std::string(77, ' ') + "\uFFFD");
}

TEST(TextDump, FileHoldsTheDumpAndFailuresAreClear) {
  testing::TempFolder folder;
  WriteTextDump(SampleScreen(), folder.path() / "screen.txt");
  EXPECT_EQ(folder.Read("screen.txt"), TextDump(SampleScreen()));
  EXPECT_THROW(WriteTextDump(SampleScreen(), folder.path() / "missing" / "screen.txt"), std::runtime_error);
}

}  // namespace
}  // namespace dsa98
