// The font ROM against its Unifont source, pixel by pixel.
#include "render/font_rom.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "sjis_table.h"

namespace dsa98 {
namespace {

// One glyph as sixteen rows from the top, the leftmost pixel in the highest of the width's bits. A
// default one keeps width 0 and no rows, which Source hands out for "no such glyph" and
// EveryCodeMatchesTheSource tests for.
struct SourceGlyph {
  int width = 0;  // 8 or 16
  std::vector<uint16_t> rows;
};

// Every glyph of the Unifont file the ROM was made from.
const std::map<uint32_t, SourceGlyph>& Unifont() {
  // The file is read once, on the first call, and the map then serves every test. A file that does
  // not open leaves the map empty instead of failing here; SourceIsReadable reports that.
  static const std::map<uint32_t, SourceGlyph> glyphs = [] {
    std::map<uint32_t, SourceGlyph> read;
    std::ifstream in(DSA98_UNIFONT_HEX);
    std::string line;
    while (std::getline(in, line)) {
      std::size_t colon = line.find(':');
      std::string bits = line.substr(colon + 1);
      // A line is the scalar in hex, a colon and the bitmap in hex. 32 digits are sixteen rows of
      // two digits, so 8 pixels wide; other lengths are taken as four digits a row. Row 3 of a
      // wide glyph is the digits from 12 to 15.
      SourceGlyph glyph{bits.size() == 32 ? 8 : 16, {}};
      for (int r = 0; r < 16; ++r)
        glyph.rows.push_back(static_cast<uint16_t>(std::stoul(bits.substr(r * glyph.width / 4, glyph.width / 4), nullptr, 16)));
      read[static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = glyph;
    }
    return read;
  }();
  return glyphs;
}

// The result is a reference into the shared map or to one static empty glyph, so it stays valid
// and no caller has to handle a null.
const SourceGlyph& Source(uint32_t scalar) {
  static const SourceGlyph none;
  auto found = Unifont().find(scalar);
  return found == Unifont().end() ? none : found->second;
}

// A scalar without a code gives 0, which is why the callers first assert the code they expect.
uint16_t SjisCode(uint32_t scalar) {
  for (const auto& pair : sjis_table::kUnicodeToSjis)
    if (pair.key == scalar) return static_cast<uint16_t>(pair.value);
  return 0;
}

// Both glyph kinds become the vector type of SourceGlyph::rows, so that one comparison covers
// them.
std::vector<uint16_t> Rows(const HalfGlyphRows& glyph) { return {glyph.begin(), glyph.end()}; }
std::vector<uint16_t> Rows(const FullGlyphRows& glyph) { return {glyph.begin(), glyph.end()}; }

TEST(FontRom, SourceIsReadable) { ASSERT_GT(Unifont().size(), 50000u) << DSA98_UNIFONT_HEX; }

TEST(FontRom, HalfWidthGlyphsAreUnifontsEightByEightSixteen) {
  struct Case { uint8_t code; uint32_t scalar; };
  for (Case c : {Case{'A', 0x41}, Case{'0', 0x30}, Case{'~', 0x7E}, Case{0xB1, 0xFF71} /* ｱ */,
                 Case{0xA5, 0xFF65} /* ･ */, Case{0xDF, 0xFF9F} /* ﾟ */}) {
    ASSERT_EQ(Source(c.scalar).width, 8);
    EXPECT_EQ(Rows(HalfGlyph(c.code)), Source(c.scalar).rows) << std::hex << int(c.code);
  }
  EXPECT_EQ(HalfGlyph('A')[9], 0x7E);  // the cross bar, independent of the source reader
}

TEST(FontRom, KanjiIsItsSixteenBySixteenGlyph) {
  const uint16_t shu = SjisCode(0x5468);  // 周
  ASSERT_EQ(shu, 0x8EFC);
  ASSERT_EQ(Source(0x5468).width, 16);
  EXPECT_EQ(Rows(FullGlyph(shu)), Source(0x5468).rows);
}

TEST(FontRom, NarrowSymbolIsCenteredInSixteenPixels) {
  const uint16_t times = SjisCode(0xD7);  // ×, which Unifont draws 8 pixels wide
  ASSERT_EQ(times, 0x817E);
  ASSERT_EQ(Source(0xD7).width, 8);
  const FullGlyphRows& glyph = FullGlyph(times);
  bool anyLit = false;
  for (int r = 0; r < 16; ++r) {
    // The 8 source bits move to bits 11 to 4 of the row: 0x42 becomes 0x0420.
    EXPECT_EQ(glyph[r], Source(0xD7).rows[r] << 4) << "row " << r;
    EXPECT_EQ(glyph[r] & 0xF00F, 0) << "row " << r;  // four blank columns on each side
    anyLit = anyLit || glyph[r] != 0;
  }
  // Without this a blank glyph in both the source and the ROM would pass.
  EXPECT_TRUE(anyLit);
}

// Takes the first and last rows with a lit dot as the box's top and bottom, then requires them to
// be equal and all rows between to hold the same two dots.
void ExpectHollowBox(const std::vector<uint16_t>& rows, int width) {
  int top = -1, bottom = -1;
  for (int r = 0; r < 16; ++r) {
    if (rows[r] == 0) continue;
    if (top < 0) top = r;
    bottom = r;
  }
  ASSERT_GE(top, 0);
  // At least one row must lie between top and bottom, since the side pattern is read from rows[top
  // + 1].
  ASSERT_GT(bottom, top + 1);
  const uint16_t side = rows[top + 1];
  EXPECT_EQ(rows[top], rows[bottom]);
  EXPECT_GT(rows[top], side);  // the top and bottom lines are longer than the sides' two dots
  for (int r = top + 1; r < bottom; ++r) EXPECT_EQ(rows[r], side);
  EXPECT_EQ(__builtin_popcount(side), 2);
  EXPECT_LT(rows[top], 1u << width);
}

TEST(FontRom, CodesWithoutAGlyphShowAHollowBox) {
  ExpectHollowBox(Rows(font_rom::kFullBox), 16);
  ExpectHollowBox(Rows(font_rom::kHalfBox), 8);
  // The addresses are compared: FullGlyph must return the shared box itself, not a look-alike. For
  // the half-width codes the rows are compared.
  for (uint16_t code : {0xF040 /* user-defined, no Unifont glyph */, 0x8540 /* no CP932 character */, 0x0041})
    EXPECT_EQ(&FullGlyph(code), &font_rom::kFullBox) << std::hex << code;
  for (uint8_t code : {0x00, 0x1F, 0x7F, 0x80, 0xA0, 0x81, 0xE0, 0xFD, 0xFF})
    EXPECT_EQ(Rows(HalfGlyph(code)), Rows(font_rom::kHalfBox)) << std::hex << int(code);
}

// Every CP932 code: the glyph the ROM holds is the source's, centred when narrow, else the box.
TEST(FontRom, EveryCodeMatchesTheSource) {
  int doubleByte = 0, boxes = 0;
  for (const auto& pair : sjis_table::kSjisToUnicode) {
    const SourceGlyph& source = Source(pair.value);
    if (pair.key < 0x100) {
      bool printable = (pair.key >= 0x20 && pair.key <= 0x7E) || (pair.key >= 0xA1 && pair.key <= 0xDF);
      if (printable) {
        EXPECT_EQ(Rows(HalfGlyph(static_cast<uint8_t>(pair.key))), source.rows) << std::hex << pair.key;
      }
      continue;
    }
    ++doubleByte;
    std::vector<uint16_t> expected = source.rows;
    // The source has no such glyph, so its empty rows are replaced by the box. Its width of 0 also
    // keeps the box from being shifted below.
    if (source.width == 0) {
      expected = Rows(font_rom::kFullBox);
      ++boxes;
    }
    if (source.width == 8)
      for (uint16_t& row : expected) row = static_cast<uint16_t>(row << 4);
    // ASSERT ends the test at the first mismatch, where EXPECT could print thousands.
    ASSERT_EQ(Rows(FullGlyph(static_cast<uint16_t>(pair.key))), expected) << std::hex << pair.key;
  }
  // The two bounds keep the loop from passing on a nearly empty table or on a source that lacks
  // most glyphs.
  EXPECT_GT(doubleByte, 7000);
  EXPECT_LT(boxes, 2000);  // the user-defined area and little else
}

}  // namespace
}  // namespace dsa98
