// The text screen: where characters land, line ends, zones and the scrolling of rows 1-24.
#include <algorithm>

#include "console/console.h"
#include "runtime/conversions.h"

namespace dsa98 {

namespace {

constexpr int kZoneWidth = 14;
constexpr uint8_t kCarriageReturn = 0x0D;

bool IsTrailByte(uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

}  // namespace

void Console::MoveCursor(int16_t row, int16_t column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) FatalError(FatalCode::BadArgument);
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
}

void Console::WriteText(const Text& text, TextEnd ending) {
  PresentIfDue();
  PutText(text);
  switch (ending) {
    case TextEnd::Stay: break;
    case TextEnd::NextZone: NextZone(); break;
    case TextEnd::LineEnd: LineEnd(); break;
  }
}

void Console::WriteNumber(int16_t value, TextEnd ending) { WriteText(IntToText(value) + " ", ending); }

void Console::WriteNumber(float value, TextEnd ending) { WriteText(SingleToText(value) + " ", ending); }

void Console::WriteBlanks(int16_t count) {
  PresentIfDue();
  if (count > 0) PutBlanks(count % kTextColumns);
}

void Console::WriteFormattedLine(const Text& pattern, float value) {
  WriteText(FormatField(pattern, value), TextEnd::LineEnd);
}

// A lead byte makes a double-byte character only when a trail byte follows it; otherwise it shows
// as a single byte, like any other byte but CR.
void Console::PutText(const Text& text) {
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte == kCarriageReturn) {
      LineEnd();
    } else if (IsSjisLeadByte(byte) && i + 1 < size && IsTrailByte(static_cast<uint8_t>(text[i + 1]))) {
      PutCharacter(byte, static_cast<uint8_t>(text[i + 1]), 2);
      ++i;
    } else {
      PutCharacter(byte, 0, 1);
    }
  }
}

// A double-byte character never splits across rows: from column 80 it goes to the next row and
// column 80 is left blank.
Console::CellPlace Console::PutCharacter(uint8_t lead, uint8_t trail, int width) {
  if (screen_.cursorColumn > kTextColumns) LineEnd();
  if (width == 2 && screen_.cursorColumn == kTextColumns) {
    FreeCell(screen_.cursorRow, kTextColumns);
    screen_.Cell(screen_.cursorRow, kTextColumns) = TextCell{};
    LineEnd();
  }
  const int row = screen_.cursorRow;
  const int column = screen_.cursorColumn;
  const uint8_t colour = ColourNumber(screen_.foreground);
  FreeCell(row, column);
  if (width == 2) {
    FreeCell(row, column + 1);
    screen_.Cell(row, column) = TextCell{lead, CellPart::Lead, colour};
    screen_.Cell(row, column + 1) = TextCell{trail, CellPart::Trail, colour};
  } else {
    screen_.Cell(row, column) = TextCell{lead, CellPart::Single, colour};
  }
  screen_.cursorColumn = static_cast<int16_t>(column + width);
  return {static_cast<int16_t>(row), static_cast<int16_t>(column)};
}

void Console::FreeCell(int row, int column) {
  const CellPart part = screen_.Cell(row, column).part;
  if (part == CellPart::Lead && column < kTextColumns) screen_.Cell(row, column + 1) = TextCell{};
  if (part == CellPart::Trail && column > 1) screen_.Cell(row, column - 1) = TextCell{};
  screen_.Cell(row, column).part = CellPart::Single;
}

void Console::PutBlanks(int count) {
  for (int k = 0; k < count; ++k) PutCharacter(' ', 0, 1);
}

// Row 24 scrolls the window and stays; row 25 scrolls it too and moves up to row 24.
void Console::LineEnd() {
  screen_.cursorColumn = 1;
  if (screen_.cursorRow >= kWindowRows) {
    ScrollWindow();
    screen_.cursorRow = kWindowRows;
  } else {
    ++screen_.cursorRow;
  }
}

// Blanks to the next of the columns 1, 15, 29, 43, 57 when the row still has room for that zone
// and one more; otherwise a line end, except at column 1.
void Console::NextZone() {
  const int c = screen_.cursorColumn - 1;
  const int n = kZoneWidth - c % kZoneWidth;
  if (kTextColumns - c >= n + kZoneWidth) {
    PutBlanks(n);
  } else if (screen_.cursorColumn != 1) {
    LineEnd();
  }
}

void Console::ScrollWindow() {
  auto windowBegin = screen_.cells.begin();
  auto windowEnd = windowBegin + kWindowRows * kTextColumns;
  std::copy(windowBegin + kTextColumns, windowEnd, windowBegin);
  std::fill(windowEnd - kTextColumns, windowEnd, TextCell{});
  ++scrolls_;
}

}  // namespace dsa98
