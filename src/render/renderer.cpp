#include "render/renderer.h"

#include <array>
#include <cstring>

#include "render/font_rom.h"

namespace dsa98 {

namespace {

constexpr std::size_t kSpanBytes = kCellWidth * 3;  // eight pixels of a glyph row

// Eight pixels' worth of bytes, as three machine words so that a glyph row is drawn with a few
// masked word operations instead of a test per pixel.
struct Span {
  uint64_t words[3];
};

// For each pattern of eight glyph bits, 0xFF in the three bytes of every lit pixel.
constexpr std::array<Span, 256> MakeLitMasks() {
  std::array<Span, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int pixel = 0; pixel < kCellWidth; ++pixel) {
      if (!(bits & (0x80 >> pixel))) continue;
      for (int channel = 0; channel < 3; ++channel) {
        int byte = pixel * 3 + channel;  // little-endian words: byte k is bits 8k..8k+7
        masks[bits].words[byte / 8] |= uint64_t{0xFF} << (byte % 8 * 8);
      }
    }
  }
  return masks;
}
constexpr std::array<Span, 256> kLitMasks = MakeLitMasks();

Span ColourSpan(Rgb colour) {
  uint8_t bytes[kSpanBytes];
  for (int pixel = 0; pixel < kCellWidth; ++pixel) {
    bytes[pixel * 3] = colour.red;
    bytes[pixel * 3 + 1] = colour.green;
    bytes[pixel * 3 + 2] = colour.blue;
  }
  Span span;
  std::memcpy(span.words, bytes, kSpanBytes);
  return span;
}

uint64_t LoadWord(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

void StoreWord(uint8_t* bytes, uint64_t word) { std::memcpy(bytes, &word, 8); }

// Paints the lit pixels of eight glyph bits (most significant leftmost) at `pixel`.
void DrawSpan(uint8_t bits, const Span& colour, uint8_t* pixel) {
  if (bits == 0) return;
  const Span& lit = kLitMasks[bits];
  for (int w = 0; w < 3; ++w) {
    uint8_t* bytes = pixel + 8 * w;
    StoreWord(bytes, (LoadWord(bytes) & ~lit.words[w]) | (colour.words[w] & lit.words[w]));
  }
}

uint8_t* PixelAt(uint8_t* rgb, int x, int y) { return rgb + (static_cast<std::size_t>(y) * kPixelWidth + x) * 3; }

void DrawHalfGlyph(const HalfGlyphRows& rows, int x, int y, const Span& colour, uint8_t* rgb) {
  for (int r = 0; r < kCellHeight; ++r) DrawSpan(rows[r], colour, PixelAt(rgb, x, y + r));
}

void DrawFullGlyph(const FullGlyphRows& rows, int x, int y, const Span& colour, uint8_t* rgb) {
  for (int r = 0; r < kCellHeight; ++r) {
    uint8_t* pixel = PixelAt(rgb, x, y + r);
    DrawSpan(static_cast<uint8_t>(rows[r] >> 8), colour, pixel);
    DrawSpan(static_cast<uint8_t>(rows[r]), colour, pixel + kSpanBytes);
  }
}

// The plane is converted eight pixels at a time: two pixels' six bytes come from a table of the
// 64 colour pairs, and four pairs are packed into three words.
void ComposeGraphics(const Screen& screen, uint8_t* rgb) {
  uint64_t pairs[64];
  for (int pair = 0; pair < 64; ++pair) {
    const Rgb left = PaletteColour(pair & 7), right = PaletteColour(pair >> 3);
    const uint8_t bytes[8] = {left.red, left.green, left.blue, right.red, right.green, right.blue, 0, 0};
    std::memcpy(&pairs[pair], bytes, 8);
  }
  static_assert(kPixelWidth * kPixelHeight % 8 == 0);
  const uint8_t* pixel = screen.pixels.data();
  for (std::size_t i = 0; i < screen.pixels.size(); i += 8, pixel += 8, rgb += kSpanBytes) {
    const uint64_t colours = LoadWord(pixel);  // eight colour numbers, the first in the low byte
    uint64_t p[4];
    for (int k = 0; k < 4; ++k) p[k] = pairs[(colours >> 16 * k & 7) | (colours >> (16 * k + 5) & 0x38)];
    StoreWord(rgb, p[0] | p[1] << 48);  // word by word: a 24-byte copy through the stack would
    StoreWord(rgb + 8, p[1] >> 16 | p[2] << 32);  // stall on store forwarding
    StoreWord(rgb + 16, p[2] >> 32 | p[3] << 16);
  }
}

void ComposeRow(const Screen& screen, int row, uint8_t* rgb) {
  const int y = (row - 1) * kCellHeight;
  for (int column = 1; column <= kTextColumns; ++column) {
    const TextCell& cell = screen.Cell(row, column);
    const int x = (column - 1) * kCellWidth;
    if (cell.part == CellPart::Single && cell.byte == ' ') continue;
    const Span colour = ColourSpan(PaletteColour(cell.colour));
    if (cell.part == CellPart::Single) {
      DrawHalfGlyph(HalfGlyph(cell.byte), x, y, colour, rgb);
      continue;
    }
    // A double-byte character is its Lead cell and the Trail cell right after it; a part of one
    // without its partner (which the console model should never leave) shows as a box.
    bool paired = cell.part == CellPart::Lead && column < kTextColumns &&
                  screen.Cell(row, column + 1).part == CellPart::Trail;
    if (!paired) {
      DrawHalfGlyph(font_rom::kHalfBox, x, y, colour, rgb);
      continue;
    }
    const uint16_t code = static_cast<uint16_t>(cell.byte << 8 | screen.Cell(row, column + 1).byte);
    DrawFullGlyph(FullGlyph(code), x, y, colour, rgb);
    ++column;
  }
}

}  // namespace

void ComposeFrame(const Screen& screen, ScreenRgb frame) {
  uint8_t* rgb = frame.data();
  ComposeGraphics(screen, rgb);
  for (int row = 1; row <= kTextRows; ++row) ComposeRow(screen, row, rgb);
}

}  // namespace dsa98
