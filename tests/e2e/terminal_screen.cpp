/*
 * Splits terminal text into one entry per cell and works out what those cells should hold for a
 * given terminal size. Captures and text dumps go through the same decoding, which gives a wide
 * character a second, empty entry so that an index is a cell position. ExpectedLayoutFor picks the
 * layout; its methods map 1-based rows, columns and lines, and ExpectedDots uses them to turn
 * pixels into dots comparable with DotsOfGlyph.
 */
#include "e2e/terminal_screen.h"

#include <sstream>

namespace dsa98::e2e {

namespace {

// A sequence cut short by the end of the text counts as one byte, its value the raw lead byte.
// Otherwise the lead's mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
uint32_t Decode(const std::string& text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<uint8_t>(text[at]);
  length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  uint32_t scalar = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) scalar = scalar << 6 | (static_cast<uint8_t>(text[at + k]) & 0x3F);
  return scalar;
}

bool Wide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// The foreground colour after an SGR sequence's parameters.
void Sgr(const std::string& params, std::string& colour) {
  std::vector<std::string> p;
  std::istringstream in(params);
  for (std::string item; std::getline(in, item, ';');) p.push_back(item);
  if (p.empty()) p.push_back("0");
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i].empty() ? 0 : std::stoi(p[i]);
    if (n == 0 || n == 39) colour.clear();
    else if (n >= 30 && n <= 37) colour = p[i];
    else if ((n == 38 || n == 48) && i + 1 < p.size()) {
      // Background arguments are skipped too, or the 31 in 48;5;31 would read as a foreground
      // colour. For 38;5;214 the count is 2, so all three parts are kept.
      const std::size_t count = p[i + 1] == "5" ? 2 : p[i + 1] == "2" ? 4 : 1;
      if (n == 38) {
        colour = "38";
        for (std::size_t k = 1; k <= count && i + k < p.size(); ++k) colour += ";" + p[i + k];
      }
      i += count;
    }
  }
}

// Multiplying before dividing makes neighbours meet without a gap: 400 pixels over 75 cells start
// [0, 5), [5, 10), [10, 16).
std::pair<int, int> Even(int index, int total, int cells) { return {index * total / cells, (index + 1) * total / cells}; }

}  // namespace

std::vector<ShownLine> ParseCapture(const std::string& capture, int columns) {
  std::vector<ShownLine> lines;
  std::istringstream in(capture);
  for (std::string text; std::getline(in, text);) {
    ShownLine line;
    std::string colour;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == '\x1b') {
        // The scan starts past the bracket, which itself lies in the range that ends a sequence.
        std::size_t end = i + 2;
        while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
        if (i + 1 < text.size() && text[i + 1] == '[' && end < text.size() && text[end] == 'm')
          Sgr(text.substr(i + 2, end - i - 2), colour);
        i = end + 1;
        continue;
      }
      std::size_t length = 1;
      const uint32_t scalar = Decode(text, i, length);
      line.push_back(ShownCell{text.substr(i, length), colour});
      if (Wide(scalar)) line.push_back(ShownCell{"", colour});
      i += length;
    }
    // Pads a short line with blanks but never cuts a longer one.
    line.resize(static_cast<std::size_t>(std::max<int>(columns, static_cast<int>(line.size()))));
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> TextCells(const std::string& row) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t length = 1;
    const uint32_t scalar = Decode(row, i, length);
    cells.push_back(row.substr(i, length));
    if (Wide(scalar)) cells.push_back("");
    i += length;
  }
  cells.resize(80, " ");
  return cells;
}

int ExpectedLayout::CharacterLine(int row) const {
  if (sharedRow) return row <= sharedRow ? row : row - 1;
  return (row - 1) * scale + 1 + scale / 2;
}

int ExpectedLayout::CharacterColumn(int column, bool wide) const {
  // At scale 4, column 1 puts a narrow character on cell 2 of its 4, and a wide one on cells 4 and
  // 5 of its 8.
  return (column - 1) * scale + 1 + (wide ? scale - 1 : (scale - 1) / 2);
}

std::pair<int, int> ExpectedLayout::PixelRows(int line) const {
  if (!sharedRow) return Even(line - 1, 400, 25 * scale);
  const int row = line <= sharedRow ? line : line + 1;
  return {(row - 1) * 16, (row - 1 + (line == sharedRow ? 2 : 1)) * 16};
}

std::pair<int, int> ExpectedLayout::PixelColumns(int column) const { return Even(column - 1, 640, 80 * scale); }

ExpectedLayout ExpectedLayoutFor(int columns, int lines) {
  ExpectedLayout layout;
  // The largest scale that fits wins: 200 by 60 gives 2, since 3 would need 240 columns.
  for (int scale = 4; scale > 1; --scale)
    if (80 * scale <= columns && 25 * scale + 4 <= lines) {
      layout.scale = scale;
      break;
    }
  if (lines < 25) layout.sharedRow = 13;
  return layout;
}

uint8_t ExpectedDots(const VirtualDisplay::Image& picture, const ExpectedLayout& layout, int line, int column) {
  // Indexed by dot column, then dot row; braille numbers its bottom pair last, hence 0x40 and
  // 0x80.
  static constexpr uint8_t kBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  const auto [x0, x1] = layout.PixelColumns(column);
  const auto [y0, y1] = layout.PixelRows(line);
  uint8_t dots = 0;
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      for (int y = y0 + dy * (y1 - y0) / 4; y < y0 + (dy + 1) * (y1 - y0) / 4; ++y)
        for (int x = x0 + dx * (x1 - x0) / 2; x < x0 + (dx + 1) * (x1 - x0) / 2; ++x) {
          const uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
          if (p[0] || p[1] || p[2]) dots |= kBit[dx][dy];
        }
  return dots;
}

int DotsOfGlyph(const std::string& glyph) {
  if (glyph == " ") return 0;
  if (glyph.size() != 3) return -1;
  std::size_t length = 0;
  const uint32_t scalar = Decode(glyph, 0, length);
  return scalar >= 0x2800 && scalar <= 0x28FF ? static_cast<int>(scalar - 0x2800) : -1;
}

}  // namespace dsa98::e2e
