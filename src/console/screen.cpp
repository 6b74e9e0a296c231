/*
 * Copies one row's cell bytes, left to right, into a text of 80 bytes.
 */
#include "console/screen.h"

namespace dsa98 {

Text Screen::RowText(int row) const {
  if (row < 1 || row > kTextRows) return {};
  Text text(kTextColumns, ' ');
  for (int column = 1; column <= kTextColumns; ++column) text[column - 1] = static_cast<char>(Cell(row, column).byte);
  return text;
}

}  // namespace dsa98
