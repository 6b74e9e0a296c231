// The font ROM: an 8x16 glyph for every single-byte Shift-JIS code and a 16x16 glyph for every
// double-byte one. Generated at build time from Unifont (tools/gen_font_rom.cpp).
//
// A glyph row is a bit mask with the most significant bit as the leftmost pixel. The cell width
// follows the code, not the glyph: a double-byte code is always 16 pixels wide, and a symbol that
// Unifont draws 8 pixels wide sits centred in it. A code without a glyph shows a hollow box.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace dsa98 {

using HalfGlyphRows = std::array<uint8_t, 16>;
using FullGlyphRows = std::array<uint16_t, 16>;

namespace font_rom {
// Defined in the generated font_rom.cpp.
extern const HalfGlyphRows kHalfGlyphs[256];
extern const std::size_t kFullCount;
extern const uint16_t kFullCodes[];          // sorted, kFullCount entries
extern const FullGlyphRows kFullGlyphs[];    // kFullGlyphs[i] belongs to kFullCodes[i]
extern const HalfGlyphRows kHalfBox;
extern const FullGlyphRows kFullBox;
}  // namespace font_rom

inline const HalfGlyphRows& HalfGlyph(uint8_t code) { return font_rom::kHalfGlyphs[code]; }

// code = lead << 8 | trail.
inline const FullGlyphRows& FullGlyph(uint16_t code) {
  const uint16_t* end = font_rom::kFullCodes + font_rom::kFullCount;
  const uint16_t* found = std::lower_bound(font_rom::kFullCodes, end, code);
  if (found == end || *found != code) return font_rom::kFullBox;
  return font_rom::kFullGlyphs[found - font_rom::kFullCodes];
}

}  // namespace dsa98
