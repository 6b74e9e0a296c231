/*
 * Draws numbers as pixels from fixed dot patterns. FillGlyphRows copies the patterns into the
 * caller's table and has to run before DrawGlyphNumber reads them. Drawing turns the value into
 * text, fits it to the width, maps each character to a glyph number and sets a pixel for each "1"
 * in that glyph's rows; a "0" leaves the pixel as it was.
 */
#include "display/glyph_font.h"

#include "runtime/checked_arith.h"
#include "console/console.h"
#include "runtime/conversions.h"

namespace dsa98 {

namespace {

constexpr int16_t kBlankGlyph = 14;

// The digits 0-9 (glyphs 1-10), "+", "-", "." and the blank (11-14); rows 1-11, top row first.
constexpr const char* kGlyphs[14][11] = {
    {"0111110", "1000011", "1000011", "1000101", "1000101", "1001001", "1010001", "1010001", "1100001",
     "1100001", "0111110"},
    {"0001000", "0011000", "0101000", "0001000", "0001000", "0001000", "0001000", "0001000", "0001000",
     "0001000", "0011100"},
    {"0011100", "0100010", "1000001", "1000001", "0000001", "0000110", "0011000", "0100000", "1000000",
     "1000000", "1111111"},
    {"0011100", "0100010", "1000001", "0000001", "0000010", "0011100", "0000010", "0000001", "1000001",
     "0100010", "0011100"},
    {"0000010", "0000110", "0001010", "0001010", "0010010", "0010010", "0100010", "0100010", "1111111",
     "0000010", "0000010"},
    {"1111111", "1000000", "1000000", "1000000", "1011100", "1100010", "0000001", "0000001", "1000001",
     "0100010", "0011100"},
    {"0011100", "0100010", "1000001", "1000000", "1011100", "1100010", "1000001", "1000001", "1000001",
     "0100010", "0011100"},
    {"1111111", "1000001", "1000010", "0000100", "0000100", "0001000", "0001000", "0001000", "0001000",
     "0001000", "0001000"},
    {"0011100", "0100010", "1000001", "1000001", "0100010", "0011100", "0100010", "1000001", "1000001",
     "0100010", "0011100"},
    {"0011100", "0100010", "1000001", "1000001", "1000001", "0100011", "0011101", "0000001", "1000001",
     "0100010", "0011100"},
    {"0000000", "0000000", "0001000", "0001000", "0001000", "1111111", "0001000", "0001000", "0001000",
     "0000000", "0000000"},
    {"0000000", "0000000", "0000000", "0000000", "0000000", "1111111", "0000000", "0000000", "0000000",
     "0000000", "0000000"},
    {"0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000",
     "0001100", "0001100"},
    {"0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000",
     "0000000", "0000000"},
};

int16_t GlyphIndexOf(const Text& c) {
  // The code of "0" is 48 and gives glyph 1; "9" is 57 and gives glyph 10.
  if (c >= "0" && c <= "9") return Sub16(FirstCode(c), 47);
  if (c == "+") return 11;
  if (c == "-") return 12;
  if (c == ".") return 13;
  // Padding blanks end up here, as does a character without a pattern, such as a letter.
  return kBlankGlyph;
}

}  // namespace

void FillGlyphRows(GlyphRows& rows) {
  for (auto& glyph : rows)
    for (auto& row : glyph) row.clear();
  // The table counts glyphs and rows from 1, the patterns from 0: glyph 1, row 1 comes from
  // kGlyphs[0][0].
  for (int glyph = 1; glyph <= 14; ++glyph)
    for (int row = 1; row <= 11; ++row) rows[glyph][row] = kGlyphs[glyph - 1][row - 1];
}

void DrawGlyphNumber(Console& console, const GlyphRows& glyphRows, float value, int16_t width, int16_t x, int16_t y,
                     int16_t colour) {
  // The blanks in front make the text long enough for the cut: "-80" in 4 cells becomes " -80". A
  // text longer than the width loses its leading characters.
  const Text text = RightText(Concat(Blanks(width), SingleToText(value)), width);
  for (int16_t k = 1; k <= width; ++k) {
    const Text c = MidText(text, k, 1);
    const int16_t glyphIndex = GlyphIndexOf(c);
    // With x = 10 the first cell's dots fall on 19 to 25 and the second's on 27 to 33, one free
    // column between them.
    const int16_t cellX = Add16(x, Mul16(8, k));
    for (int16_t r = 1; r <= 11; ++r) {
      const std::string& pattern = glyphRows.at(glyphIndex).at(r);
      // Row 11 lands on y itself and row 1 on y - 10, so the glyph stands on y.
      const int16_t pixelY = Sub16(Add16(y, r), 11);
      // The length test keeps the index inside the pattern, so an empty row draws nothing.
      for (int16_t m = 1; m <= 7; ++m)
        if (static_cast<size_t>(m) <= pattern.size() && pattern[m - 1] == '1')
          console.SetPixel(Add16(cellX, m), pixelY, colour);
    }
  }
}

}  // namespace dsa98
