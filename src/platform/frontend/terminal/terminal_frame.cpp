#include "platform/frontend/terminal/terminal_frame.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace dsa98 {

namespace {

constexpr int kBlockWidth = kCellWidth / 2;    // 4
constexpr int kBlockHeight = kCellHeight / 4;  // 4

// The bit of a braille dot at (dot column 0..1, dot row 0..3) of U+2800..U+28FF.
constexpr std::array<std::array<uint8_t, 4>, 2> kDotBit = {{{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

constexpr std::string_view kMissingHalf = "?";

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

std::string BrailleUtf8(uint8_t dots) {
  uint32_t scalar = 0x2800u + dots;
  std::string out;
  out += static_cast<char>(0xE0 | (scalar >> 12));
  out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (scalar & 0x3F));
  return out;
}

// Whether the UTF-8 text would make the terminal do something instead of showing a character: a
// C0 or C1 control or DEL.
bool IsControlUtf8(std::string_view utf8) {
  if (utf8.size() == 1) return static_cast<uint8_t>(utf8[0]) < 0x20 || utf8[0] == 0x7F;
  return utf8.size() == 2 && static_cast<uint8_t>(utf8[0]) == 0xC2 && static_cast<uint8_t>(utf8[1]) < 0xA0;
}

class RowWriter {
 public:
  explicit RowWriter(std::string& out) : out_(out) {}

  void Colour(int pc98Colour) {
    int code = AnsiColourCode(pc98Colour);
    if (code == current_) return;
    out_ += "\x1b[";
    AppendNumber(out_, code);
    out_ += 'm';
    current_ = code;
  }

  void Put(std::string_view text) { out_ += text; }

 private:
  std::string& out_;
  int current_ = 0;
};

}  // namespace

int AnsiColourCode(int pc98Colour) {
  int blue = pc98Colour & 1, red = (pc98Colour >> 1) & 1, green = (pc98Colour >> 2) & 1;
  return 30 + red + 2 * green + 4 * blue;
}

BrailleCell BrailleOfCell(const Screen& screen, int row, int column) {
  std::array<int, 8> count{};
  uint8_t dots = 0;
  const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      uint8_t colour = screen.Pixel(x0 + x, y0 + y) & 7;
      if (colour == 0) continue;
      ++count[colour];
      dots |= kDotBit[x / kBlockWidth][y / kBlockHeight];
    }
  }
  int colour = 0;  // count[0] stays 0: a lit pixel of any colour beats it
  for (int c = 1; c < 8; ++c)
    if (count[c] > count[colour]) colour = c;  // a tie keeps the lower colour number
  return BrailleCell{BrailleUtf8(dots), colour};
}

std::string ComposeTerminalRow(const Screen& screen, int row, const RowOverride* override) {
  std::string out;
  out.reserve(kTextColumns * 12);
  // Cursor to the row's start, black background, the 80 columns erased: a character that the
  // terminal draws narrower than its two cells leaves no stale column behind.
  out += "\x1b[";
  AppendNumber(out, row);
  out += ";1H\x1b[0;40m\x1b[80X";
  RowWriter writer(out);
  for (int column = 1; column <= kTextColumns; ++column) {
    const TextCell& cell = screen.Cell(row, column);
    if (override && (*override)[column - 1].character != 0) {
      writer.Colour((*override)[column - 1].colour);
      writer.Put(std::string_view(&(*override)[column - 1].character, 1));
      continue;
    }
    if (cell.part == CellPart::Single && cell.byte == ' ') {
      BrailleCell braille = BrailleOfCell(screen, row, column);
      if (braille.colour == 0) {
        writer.Put(" ");
      } else {
        writer.Colour(braille.colour);
        writer.Put(braille.utf8);
      }
      continue;
    }
    writer.Colour(cell.colour);
    if (cell.part == CellPart::Single) {
      std::string utf8 = Utf8FromSjis(std::string(1, static_cast<char>(cell.byte)));
      writer.Put(IsControlUtf8(utf8) ? kMissingHalf : std::string_view(utf8));
      continue;
    }
    bool paired = cell.part == CellPart::Lead && column < kTextColumns &&
                  screen.Cell(row, column + 1).part == CellPart::Trail;
    if (!paired) {
      writer.Put(kMissingHalf);
      continue;
    }
    const char bytes[2] = {static_cast<char>(cell.byte), static_cast<char>(screen.Cell(row, column + 1).byte)};
    writer.Put(Utf8FromSjis(std::string_view(bytes, 2)));
    ++column;
    // The character took two columns in the model; the terminal is put there whatever width its
    // font gives the character.
    if (column < kTextColumns) {
      writer.Put("\x1b[");
      AppendNumber(out, column + 1);
      writer.Put("G");
    }
  }
  out += "\x1b[0m";
  return out;
}

std::string ComposeTerminalFrame(const Screen& screen) {
  std::string out;
  for (int row = 1; row <= kTextRows; ++row) out += ComposeTerminalRow(screen, row);
  return out;
}

}  // namespace dsa98
