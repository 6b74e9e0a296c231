#include "platform/frontend/terminal/terminal_frame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/renderer.h"
#include "runtime/text.h"

namespace dsa98 {

namespace {

// The bit of a braille dot at (dot column 0..1, dot row 0..3) of U+2800..U+28FF.
constexpr std::array<std::array<uint8_t, 4>, 2> kDotBit = {{{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
constexpr std::array<uint8_t, 4> kDotRow = {0x09, 0x12, 0x24, 0xC0};
constexpr uint8_t kLeftColumn = 0x47, kRightColumn = 0xB8, kUpperHalf = 0x1B, kLowerHalf = 0xE4;

constexpr std::string_view kMissingHalf = "?";

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// Whether the UTF-8 text would make the terminal do something instead of showing a character: a
// C0 or C1 control or DEL.
bool IsControlUtf8(std::string_view utf8) {
  if (utf8.size() == 1) return static_cast<uint8_t>(utf8[0]) < 0x20 || utf8[0] == 0x7F;
  return utf8.size() == 2 && static_cast<uint8_t>(utf8[0]) == 0xC2 && static_cast<uint8_t>(utf8[1]) < 0xA0;
}

// The palette's colour number of a colour, or -1 for a colour of the host layer's.
int PaletteNumber(Rgb colour) {
  auto full = [](uint8_t v) { return v == 0 || v == 255; };
  if (!full(colour.red) || !full(colour.green) || !full(colour.blue)) return -1;
  return (colour.blue ? 1 : 0) | (colour.red ? 2 : 0) | (colour.green ? 4 : 0);
}

constexpr bool Lit(Rgb colour) { return colour.red != 0 || colour.green != 0 || colour.blue != 0; }

// The colour that most lit pixels of a cell have: the host layer's before the analyzer's, the
// first seen among the host layer's and the lower colour number among the analyzer's on a tie.
class ColourCount {
 public:
  void Add(Rgb colour) {
    if (const int number = PaletteNumber(colour); number >= 0) {
      ++palette_[static_cast<std::size_t>(number)];
      return;
    }
    for (std::size_t i = 0; i < used_; ++i)
      if (layer_[i].colour == colour) {
        ++layer_[i].count;
        return;
      }
    if (used_ < layer_.size()) layer_[used_++] = Entry{colour, 1};
  }
  Rgb Winner() const {
    const Entry* best = nullptr;
    for (std::size_t i = 0; i < used_; ++i)
      if (!best || layer_[i].count > best->count) best = &layer_[i];
    if (best) return best->colour;
    int number = 0;  // palette_[0] stays 0: black is never lit
    for (int c = 1; c < 8; ++c)
      if (palette_[static_cast<std::size_t>(c)] > palette_[static_cast<std::size_t>(number)]) number = c;
    return PaletteColour(number);
  }

 private:
  struct Entry {
    Rgb colour;
    int count;
  };
  std::array<int, 8> palette_{};
  // Only the first used_ are read: left uninitialised, as a count is made for every cell.
  std::array<Entry, 16> layer_;
  std::size_t used_ = 0;
};

// The text of a single-byte cell.
std::string SingleGlyph(uint8_t byte, bool utf8) {
  if (!utf8) return byte >= 0x20 && byte < 0x7F ? std::string(1, static_cast<char>(byte)) : std::string(kMissingHalf);
  std::string text = Utf8FromSjis(std::string(1, static_cast<char>(byte)));
  return IsControlUtf8(text) ? std::string(kMissingHalf) : text;
}

TerminalCell Coloured(std::string glyph, Rgb colour) { return TerminalCell{std::move(glyph), colour, true}; }

void PutDots(const RgbImage& plane, const TerminalLayout& layout, const TerminalCapabilities& caps,
             std::vector<TerminalLine>& lines) {
  for (int line = 1; line <= layout.screenLines; ++line) {
    const PixelSpan rows = layout.PixelRows(line);
    TerminalLine& cells = lines[line - 1];
    for (int column = 1; column <= layout.screenColumns(); ++column) {
      const DotCell dots = DotsOf(plane, layout.PixelColumns(column), rows);
      if (dots.dots == 0) continue;
      cells[column - 1] =
          Coloured(caps.utf8 ? BrailleUtf8(dots.dots) : std::string(1, AsciiOfDots(dots.dots)), dots.colour);
    }
  }
}

void PutText(const Screen& screen, const TerminalLayout& layout, const TerminalCapabilities& caps,
             const ScreenOverride* override, std::vector<TerminalLine>& lines) {
  const int width = layout.screenColumns();
  for (int row = 1; row <= kTextRows; ++row) {
    TerminalLine& cells = lines[layout.CharacterLine(row) - 1];
    auto put = [&](int column, bool wide, TerminalCell cell) {
      const int at = layout.CharacterColumn(column, wide);
      const Rgb colour = cell.colour;
      cells[at - 1] = std::move(cell);
      if (wide && at < width) cells[at] = TerminalCell{"", colour, false};
    };
    for (int column = 1; column <= kTextColumns; ++column) {
      const TextCell& cell = screen.Cell(row, column);
      const Rgb colour = PaletteColour(cell.colour);
      if (override && (*override)[row - 1][column - 1].character != 0) {
        const CellText& text = (*override)[row - 1][column - 1];
        put(column, false, Coloured(std::string(1, text.character), PaletteColour(text.colour)));
        continue;
      }
      if (cell.part == CellPart::Single) {
        if (cell.byte != ' ') put(column, false, Coloured(SingleGlyph(cell.byte, caps.utf8), colour));
        continue;
      }
      const bool paired =
          cell.part == CellPart::Lead && column < kTextColumns && screen.Cell(row, column + 1).part == CellPart::Trail;
      if (!paired) {
        put(column, false, Coloured(std::string(kMissingHalf), colour));
        continue;
      }
      if (!caps.utf8) {
        put(column, false, Coloured(std::string(kMissingHalf), colour));
        put(column + 1, false, Coloured(std::string(kMissingHalf), colour));
      } else {
        const char bytes[2] = {static_cast<char>(cell.byte), static_cast<char>(screen.Cell(row, column + 1).byte)};
        put(column, true, Coloured(Utf8FromSjis(std::string_view(bytes, 2)), colour));
      }
      ++column;
    }
  }
}

}  // namespace

int AnsiColourCode(int pc98Colour) {
  int blue = pc98Colour & 1, red = (pc98Colour >> 1) & 1, green = (pc98Colour >> 2) & 1;
  return 30 + red + 2 * green + 4 * blue;
}

std::string ForegroundCode(Rgb colour, ColourDepth depth) {
  if (depth == ColourDepth::None) return {};
  if (const int number = PaletteNumber(colour); number >= 0) return std::to_string(AnsiColourCode(number));
  if (depth == ColourDepth::Direct)
    return "38;2;" + std::to_string(colour.red) + ";" + std::to_string(colour.green) + ";" + std::to_string(colour.blue);
  if (depth == ColourDepth::Indexed256) {
    auto level = [](uint8_t v) { return (v * 5 + 127) / 255; };  // the 6 x 6 x 6 cube of 16..231
    return "38;5;" + std::to_string(16 + 36 * level(colour.red) + 6 * level(colour.green) + level(colour.blue));
  }
  // Eight colours: each channel on or off.
  const Rgb nearest{static_cast<uint8_t>(colour.red >= 128 ? 255 : 0), static_cast<uint8_t>(colour.green >= 128 ? 255 : 0),
                    static_cast<uint8_t>(colour.blue >= 128 ? 255 : 0)};
  return std::to_string(AnsiColourCode(PaletteNumber(nearest)));
}

DotCell DotsOf(const RgbImage& picture, PixelSpan columns, PixelSpan rows) {
  DotCell cell;
  ColourCount count;
  const int width = columns.end - columns.begin, height = rows.end - rows.begin;
  const std::span<const uint8_t> bytes = picture.bytes();
  for (int dy = 0; dy < 4; ++dy) {
    const int y0 = rows.begin + dy * height / 4, y1 = rows.begin + (dy + 1) * height / 4;
    for (int dx = 0; dx < 2; ++dx) {
      const int x0 = columns.begin + dx * width / 2, x1 = columns.begin + (dx + 1) * width / 2;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* pixel = bytes.data() + (static_cast<std::size_t>(y) * picture.width() + x0) * 3;
        for (int x = x0; x < x1; ++x, pixel += 3) {
          const Rgb colour{pixel[0], pixel[1], pixel[2]};
          if (!Lit(colour)) continue;
          cell.dots |= kDotBit[dx][dy];
          count.Add(colour);
        }
      }
    }
  }
  cell.colour = count.Winner();
  return cell;
}

std::string BrailleUtf8(uint8_t dots) {
  const uint32_t scalar = 0x2800u + dots;
  std::string out;
  out += static_cast<char>(0xE0 | (scalar >> 12));
  out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (scalar & 0x3F));
  return out;
}

char AsciiOfDots(uint8_t dots) {
  if (dots == 0) return ' ';
  if (dots == 0xFF) return '#';
  const bool column = (dots & kLeftColumn) == kLeftColumn || (dots & kRightColumn) == kRightColumn;
  int fullRow = -1;
  for (int r = 0; r < 4; ++r)
    if ((dots & kDotRow[r]) == kDotRow[r]) fullRow = r;
  if (column && fullRow >= 0) return '+';
  if (column) return '|';
  if (fullRow >= 0 && dots == kDotRow[fullRow]) return fullRow == 3 ? '_' : '-';
  if ((dots & kLowerHalf) == 0) return '\'';
  if ((dots & kUpperHalf) == 0) return '.';
  return ':';
}

RgbImage PlanePicture(const Screen& screen) {
  RgbImage picture(kPixelWidth, kPixelHeight);
  PaintPlane(screen, picture);
  return picture;
}

void PaintPlane(const Screen& screen, RgbImage& picture) {
  std::span<uint8_t> bytes = picture.frame();
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    const Rgb colour = PaletteColour(screen.pixels[i]);
    bytes[3 * i] = colour.red;
    bytes[3 * i + 1] = colour.green;
    bytes[3 * i + 2] = colour.blue;
  }
}

std::vector<TerminalLine> ComposeScreenLines(const Screen& screen, const RgbImage* plane, const TerminalLayout& layout,
                                             const TerminalCapabilities& caps, const ScreenOverride* override) {
  std::vector<TerminalLine> lines(static_cast<std::size_t>(layout.screenLines),
                                  TerminalLine(static_cast<std::size_t>(layout.screenColumns())));
  if (plane) PutDots(*plane, layout, caps, lines);
  PutText(screen, layout, caps, override, lines);
  return lines;
}

std::string EncodeLine(const TerminalLine& cells, int line, const TerminalCapabilities& caps) {
  std::string out;
  if (!caps.cursorAddressing) {
    for (const TerminalCell& cell : cells) out += cell.glyph;
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
  const bool colours = caps.colours != ColourDepth::None;
  out.reserve(cells.size() * 12);
  // Cursor to the line's start, black background, the line erased: a character that the
  // terminal draws narrower than its two cells leaves no stale column behind.
  out += "\x1b[";
  AppendNumber(out, line);
  out += colours ? ";1H\x1b[0;40m\x1b[" : ";1H\x1b[0m\x1b[";
  AppendNumber(out, static_cast<int>(cells.size()));
  out += 'X';
  std::string current;
  std::optional<Rgb> currentColour;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const TerminalCell& cell = cells[i];
    if (cell.glyph.empty()) continue;
    if (cell.coloured && colours && cell.colour != currentColour) {
      currentColour = cell.colour;
      // Two colours of the layer may have one code at fewer colours.
      if (std::string code = ForegroundCode(cell.colour, caps.colours); code != current) {
        out += "\x1b[" + code + "m";
        current = std::move(code);
      }
    }
    out += cell.glyph;
    // A wide character took two columns in the model; the terminal is put after them whatever
    // width its font gives the character.
    if (i + 1 < cells.size() && cells[i + 1].glyph.empty()) {
      ++i;
      if (i + 1 < cells.size()) {
        out += "\x1b[";
        AppendNumber(out, static_cast<int>(i) + 2);
        out += 'G';
      }
    }
  }
  out += "\x1b[0m";
  return out;
}

std::string ComposeTerminalRow(const Screen& screen, int row, const RowOverride* override) {
  const RgbImage plane = PlanePicture(screen);
  const TerminalLayout layout = LayOutTerminal(kTextColumns, kTextRows, 0, false);
  ScreenOverride cells{};
  if (override) cells[row - 1] = *override;
  const std::vector<TerminalLine> lines = ComposeScreenLines(screen, &plane, layout, TerminalCapabilities{}, &cells);
  return EncodeLine(lines[row - 1], row, TerminalCapabilities{});
}

std::string ComposeTerminalFrame(const Screen& screen) {
  const RgbImage plane = PlanePicture(screen);
  const TerminalLayout layout = LayOutTerminal(kTextColumns, kTextRows, 0, false);
  const std::vector<TerminalLine> lines = ComposeScreenLines(screen, &plane, layout, TerminalCapabilities{});
  std::string out;
  for (int line = 1; line <= kTextRows; ++line) out += EncodeLine(lines[line - 1], line, TerminalCapabilities{});
  return out;
}

}  // namespace dsa98
