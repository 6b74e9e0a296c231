// libFuzzer target for the console's screen operations on arbitrary Shift-JIS byte strings: text
// writes with their endings, blanks, numbers, clears, clip rectangles, lines and pixels, checked
// after every operation against what the screen model promises.
//
// The input is a run of operations, each an operation byte (taken modulo 11) and its arguments;
// an operation whose arguments run past the end is not made:
//   0 MoveCursor      row byte (1 + b % 25), column byte (1 + b % 80)
//   1 WriteText       ending byte (b % 3: Stay, NextZone, LineEnd), length byte, that many bytes
//   2 WriteBlanks     count: int16 (2 bytes, little-endian)
//   3 WriteNumber     int16, ending byte
//   4 WriteNumber     single (4 bytes), ending byte
//   5 ClearScreen
//   6 SetClip         x1, y1, x2, y2: int16 each; or ResetClip when all four are -1
//   7 DrawLine        x1, y1, x2, y2, colour: int16 each, kind byte (b % 3)
//   8 SetPixel        x, y, colour: int16 each
//   9 WriteFormattedLine  pattern byte (b % 2: "Zstep=####.## ", "Zstep=##.#### "), single
//  10 SetForeground   colour: int16
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/console.h"
#include "fuzz_support.h"
#include "runtime/program_end.h"

namespace dsa98::fuzz {
namespace {

using Plane = decltype(Screen::pixels);

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ == size_; }
  bool Has(std::size_t bytes) const { return size_ - at_ >= bytes; }
  uint8_t Byte() { return data_[at_++]; }
  int16_t Int16() {
    const auto value = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return static_cast<int16_t>(value);
  }
  float Single() {
    float value;
    std::memcpy(&value, data_ + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  std::string Bytes(std::size_t count) {
    count = std::min(count, size_ - at_);
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

TextEnd EndingOf(uint8_t byte) { return static_cast<TextEnd>(byte % 3); }

std::string Row(const Screen& screen, int row) {
  std::string cells;
  for (int column = 1; column <= kTextColumns; ++column) {
    const TextCell& cell = screen.Cell(row, column);
    cells.push_back(static_cast<char>(cell.byte));
    cells.push_back(static_cast<char>(cell.part));
  }
  return cells;
}

bool BlankRow(const Screen& screen, int row) {
  for (int column = 1; column <= kTextColumns; ++column) {
    const TextCell& cell = screen.Cell(row, column);
    if (cell.byte != ' ' || cell.part != CellPart::Single) return false;
  }
  return true;
}

// Printable single-byte ASCII without CR: each byte is one character of one column.
bool PlainAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Pairs of a lead byte 0x81..0x9F and a trail byte 0x40..0x7E: double-byte characters and nothing else.
bool PlainDoubleByte(const std::string& text) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const auto lead = static_cast<uint8_t>(text[i]), trail = static_cast<uint8_t>(text[i + 1]);
    if (lead < 0x81 || lead > 0x9F || trail < 0x40 || trail > 0x7E) return false;
  }
  return true;
}

// The next print zone after column c: 15, 29, 43 or 57.
int NextZoneColumn(int column) {
  for (int zone : {15, 29, 43, 57})
    if (zone > column) return zone;
  return 0;
}

// A text written at the cursor with its ending.
void CheckWriteText(Console& console, const std::string& text, TextEnd ending) {
  const Screen& s = console.screen();
  const int row = s.cursorRow, column = s.cursorColumn;
  const std::string bottomRow = Row(s, kTextRows);
  console.WriteText(text, ending);
  const std::string what = "WriteText of " + std::to_string(text.size()) + " bytes from row " +
                           std::to_string(row) + " column " + std::to_string(column);
  CheckTextScreen(s, what);
  // Text never moves the cursor down onto row 25, and rows 1-24 scroll without it.
  if (row <= kWindowRows) Expect(Row(s, kTextRows) == bottomRow, "row 25 changed by " + what);
  if (ending == TextEnd::LineEnd)
    Expect(s.cursorColumn == 1 && s.cursorRow <= kWindowRows, "a line end left the cursor elsewhere: " + what);

  // A text that fits the rest of its row lands there, the cursor right after it.
  const bool ascii = PlainAscii(text), doubleByte = PlainDoubleByte(text);
  const int width = static_cast<int>(text.size());
  if (ending == TextEnd::Stay && (ascii || doubleByte) && column + width - 1 <= kTextColumns && width > 0) {
    Expect(s.cursorRow == row && s.cursorColumn == column + width, "the cursor is not after the text: " + what);
    for (int k = 0; k < width; ++k) {
      const TextCell& cell = s.Cell(row, column + k);
      const CellPart part = ascii ? CellPart::Single : (k % 2 == 0 ? CellPart::Lead : CellPart::Trail);
      if (cell.byte != static_cast<uint8_t>(text[k]) || cell.part != part)
        Finding("byte " + std::to_string(k) + " is not in its cell: " + what);
    }
  }
  // An empty text with NextZone: the next zone on the row, or from column 57 on a line end.
  if (text.empty() && ending == TextEnd::NextZone && column <= kTextColumns) {
    if (column <= 56) {
      const int zone = NextZoneColumn(column);
      Expect(s.cursorRow == row && s.cursorColumn == zone, "the zone advance missed column " + std::to_string(zone) + ": " + what);
      for (int c = column; c < zone; ++c)
        if (s.Cell(row, c).byte != ' ') Finding("the zone advance wrote no blank: " + what);
    } else if (column > 1) {
      Expect(s.cursorColumn == 1 && s.cursorRow == std::min(row + 1, kWindowRows), "no line end from column 57 on: " + what);
    }
  }
}

void CheckWriteBlanks(Console& console, int16_t count) {
  const Screen& s = console.screen();
  const auto cells = s.cells;
  const int row = s.cursorRow, column = s.cursorColumn;
  console.WriteBlanks(count);
  const std::string what = "WriteBlanks(" + std::to_string(count) + ")";
  CheckTextScreen(s, what);
  if (count <= 0) {
    Expect(s.cells == cells && s.cursorRow == row && s.cursorColumn == column, "no blanks are written for " + what);
    return;
  }
  const int blanks = count % kTextColumns;
  if (column + blanks - 1 <= kTextColumns)
    Expect(s.cursorRow == row && s.cursorColumn == column + blanks, "the cursor is not after the blanks of " + what);
}

// Every pixel of the rectangle from (x1, y1) to (x2, y2) that lies inside the clip has the colour.
bool RectangleDrawn(const Screen& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  const ClipRect& c = s.clipRect;
  const int left = std::max<int>(std::min(x1, x2), c.x1), right = std::min<int>(std::max(x1, x2), c.x2);
  const int top = std::max<int>(std::min(y1, y2), c.y1), bottom = std::min<int>(std::max(y1, y2), c.y2);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (s.Pixel(x, y) != colour) return false;
  return true;
}

void CheckClearScreen(Console& console) {
  const Screen& s = console.screen();
  const Screen before = s;
  console.ClearScreen();
  CheckTextScreen(s, "ClearScreen");
  const int lastRow = before.clipActive ? kWindowRows : kTextRows;
  for (int row = 1; row <= lastRow; ++row)
    if (!BlankRow(s, row)) Finding("row " + std::to_string(row) + " not blanked by ClearScreen");
  if (!before.clipActive) {
    Expect(s.cursorRow == 1 && s.cursorColumn == 1, "ClearScreen without a clip left the cursor away from home");
    Expect(std::all_of(s.pixels.begin(), s.pixels.end(), [](uint8_t p) { return p == 0; }), "ClearScreen left a pixel");
    return;
  }
  Expect(Row(s, kTextRows) == Row(before, kTextRows), "ClearScreen inside a clip changed row 25");
  Expect(s.cursorRow == before.cursorRow && s.cursorColumn == before.cursorColumn, "ClearScreen inside a clip moved the cursor");
  const ClipRect& clip = before.clipRect;
  const std::string outside = ChangeOutside(before.pixels, s, clip);
  Expect(outside.empty(), "ClearScreen inside a clip changed the pixel " + outside);
  Expect(RectangleDrawn(s, clip.x1, clip.y1, clip.x2, clip.y2, 0), "ClearScreen left a pixel inside the clip");
}

void CheckSetClip(Console& console, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const Screen& s = console.screen();
  if (x1 == -1 && y1 == -1 && x2 == -1 && y2 == -1) {
    console.ResetClip();
    Expect(!s.clipActive && s.clipRect == ClipRect{}, "ResetClip left a clip");
    return;
  }
  const ClipRect before = s.clipRect;
  const bool active = s.clipActive;
  const bool valid = x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2 && x2 < kPixelWidth && y2 < kPixelHeight;
  try {
    console.SetClip(x1, y1, x2, y2);
  } catch (const FatalErrorSignal& error) {
    Expect(!valid, "SetClip refused a rectangle inside the plane");
    Expect(error.code == FatalCode::BadArgument, "SetClip failed with error " + std::to_string(CodeNumber(error.code)));
    Expect(s.clipRect == before && s.clipActive == active, "a refused SetClip changed the clip");
    return;
  }
  Expect(valid, "SetClip took a rectangle outside the plane");
  Expect(s.clipActive && s.clipRect == (ClipRect{x1, y1, x2, y2}), "SetClip did not set the clip");
}

uint8_t ColourNumber(const Screen& s, int16_t colour) {
  const int c = colour == -1 ? s.foreground : colour;
  return static_cast<uint8_t>(((c % 8) + 8) % 8);
}

bool Inside(const ClipRect& c, int x, int y) { return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2; }

// The pixels a line may set: inside the clip and inside the rectangle of its end points.
ClipRect Reach(const ClipRect& clip, int x1, int y1, int x2, int y2) {
  const int left = std::max<int>(std::min(x1, x2), clip.x1), right = std::min<int>(std::max(x1, x2), clip.x2);
  const int top = std::max<int>(std::min(y1, y2), clip.y1), bottom = std::min<int>(std::max(y1, y2), clip.y2);
  if (left > right || top > bottom) return ClipRect{-1, -1, -1, -1};  // nothing may change
  return ClipRect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                  static_cast<int16_t>(bottom)};
}

void CheckDrawLine(Console& console, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, LineKind kind) {
  const Screen& s = console.screen();
  const Plane before = s.pixels;
  const auto cellsBefore = s.cells;
  console.DrawLine(x1, y1, x2, y2, colour, kind);
  const std::string what = "DrawLine (" + std::to_string(x1) + ", " + std::to_string(y1) + ")-(" + std::to_string(x2) +
                           ", " + std::to_string(y2) + ") kind " + std::to_string(static_cast<int>(kind));
  Expect(s.cells == cellsBefore, "the text changed by " + what);
  const std::string outside = ChangeOutside(before, s, Reach(s.clipRect, x1, y1, x2, y2));
  Expect(outside.empty(), "the pixel " + outside + " outside the clip or the line's rectangle changed by " + what);
  const uint8_t c = ColourNumber(s, colour);
  const bool straight = x1 == x2 || y1 == y2;
  if (kind == LineKind::FilledBox || (kind == LineKind::Segment && straight))
    Expect(RectangleDrawn(s, x1, y1, x2, y2, c), "a pixel of the line is missing: " + what);
  if (kind == LineKind::Box)
    Expect(RectangleDrawn(s, x1, y1, x2, y1, c) && RectangleDrawn(s, x1, y2, x2, y2, c) &&
               RectangleDrawn(s, x1, y1, x1, y2, c) && RectangleDrawn(s, x2, y1, x2, y2, c),
           "a pixel of the box's sides is missing: " + what);
  if (kind == LineKind::Segment) {
    if (Inside(s.clipRect, x1, y1)) Expect(s.Pixel(x1, y1) == c, "the line's first end point is missing: " + what);
    if (Inside(s.clipRect, x2, y2)) Expect(s.Pixel(x2, y2) == c, "the line's last end point is missing: " + what);
  }
}

void CheckSetPixel(Console& console, int16_t x, int16_t y, int16_t colour) {
  const Screen& s = console.screen();
  const Plane before = s.pixels;
  console.SetPixel(x, y, colour);
  const std::string what = "SetPixel(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  const std::string outside = ChangeOutside(before, s, Reach(s.clipRect, x, y, x, y));
  Expect(outside.empty(), "the pixel " + outside + " changed by " + what);
  if (Inside(s.clipRect, x, y)) Expect(s.Pixel(x, y) == ColourNumber(s, colour), "the pixel was not set by " + what);
}

// A single that is no number or infinite has no text: the overflow error, the screen unchanged.
template <typename Write>
void WriteSingle(float value, Write write) {
  try {
    write();
  } catch (const FatalErrorSignal& error) {
    Expect(!std::isfinite(value), "the text of the single " + std::to_string(value) + " failed");
    Expect(error.code == FatalCode::Overflow, "a single's text failed with error " + std::to_string(CodeNumber(error.code)));
  }
}

void RunOperation(Console& console, Input& in) {
  const uint8_t op = in.Byte() % 11;
  switch (op) {
    case 0:
      if (!in.Has(2)) return;
      {
        const auto row = static_cast<int16_t>(1 + in.Byte() % kTextRows);
        const auto column = static_cast<int16_t>(1 + in.Byte() % kTextColumns);
        console.MoveCursor(row, column);
        Expect(console.screen().cursorRow == row && console.screen().cursorColumn == column, "MoveCursor missed its cell");
      }
      return;
    case 1:
      if (!in.Has(2)) return;
      {
        const TextEnd ending = EndingOf(in.Byte());
        const std::size_t length = in.Byte();
        CheckWriteText(console, in.Bytes(length), ending);
      }
      return;
    case 2:
      if (in.Has(2)) CheckWriteBlanks(console, in.Int16());
      return;
    case 3:
      if (!in.Has(3)) return;
      {
        const int16_t value = in.Int16();
        console.WriteNumber(value, EndingOf(in.Byte()));
        CheckTextScreen(console.screen(), "WriteNumber(" + std::to_string(value) + ")");
      }
      return;
    case 4:
      if (!in.Has(5)) return;
      {
        const float value = in.Single();
        const TextEnd ending = EndingOf(in.Byte());
        WriteSingle(value, [&] { console.WriteNumber(value, ending); });
        CheckTextScreen(console.screen(), "WriteNumber(" + std::to_string(value) + "f)");
      }
      return;
    case 5: CheckClearScreen(console); return;
    case 6:
      if (!in.Has(8)) return;
      {
        const int16_t x1 = in.Int16(), y1 = in.Int16(), x2 = in.Int16(), y2 = in.Int16();
        CheckSetClip(console, x1, y1, x2, y2);
      }
      return;
    case 7:
      if (!in.Has(11)) return;
      {
        const int16_t x1 = in.Int16(), y1 = in.Int16(), x2 = in.Int16(), y2 = in.Int16(), colour = in.Int16();
        CheckDrawLine(console, x1, y1, x2, y2, colour, static_cast<LineKind>(in.Byte() % 3));
      }
      return;
    case 8:
      if (!in.Has(6)) return;
      {
        const int16_t x = in.Int16(), y = in.Int16(), colour = in.Int16();
        CheckSetPixel(console, x, y, colour);
      }
      return;
    case 9:
      if (!in.Has(5)) return;
      {
        const char* pattern = in.Byte() % 2 == 0 ? "Zstep=####.## " : "Zstep=##.#### ";
        const float value = in.Single();
        WriteSingle(value, [&] { console.WriteFormattedLine(pattern, value); });
        CheckTextScreen(console.screen(), std::string("WriteFormattedLine(\"") + pattern + "\")");
      }
      return;
    case 10:
      if (in.Has(2)) console.SetForeground(in.Int16());
      return;
  }
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98;
  using namespace dsa98::fuzz;
  KeyBuffer keys;
  ScriptedOperator frontEnd(keys);
  StillClock clock;
  Console console(keys, frontEnd, clock);
  Input in(data, size);
  try {
    while (!in.Empty()) RunOperation(console, in);
  } catch (const FatalErrorSignal& error) {
    Finding("a screen operation failed with error " + std::to_string(CodeNumber(error.code)));
  }
  CheckPixelColours(console.screen(), "the last operation");
  return 0;
}
