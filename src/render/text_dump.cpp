/*
 * Turns the text layer into UTF-8 lines and writes them to a file. TextDump has AppendRow add each
 * row, top to bottom, and puts the newline after it; WriteTextDump builds that whole text first
 * and only then takes an OutputFile through Open, Write and Commit, in that order. A step that
 * fails throws at once, so a failed Open or Write never reaches Commit.
 */
#include "render/text_dump.h"

#include <system_error>

#include "runtime/host_error.h"
#include "runtime/output_file.h"
#include "runtime/text.h"

namespace dsa98 {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsControl(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

void AppendRow(const Screen& screen, int row, std::string& out) {
  for (int column = 1; column <= kTextColumns; ++column) {
    const TextCell& cell = screen.Cell(row, column);
    if (cell.part == CellPart::Single) {
      if (IsControl(cell.byte)) out += kReplacement;
      else out += Utf8FromSjis(std::string(1, static_cast<char>(cell.byte)));
      continue;
    }
    // The column test comes first so that a Lead in the last column never asks for the cell after
    // it.
    bool paired = cell.part == CellPart::Lead && column < kTextColumns &&
                  screen.Cell(row, column + 1).part == CellPart::Trail;
    if (!paired) {
      out += kReplacement;
      continue;
    }
    const char bytes[2] = {static_cast<char>(cell.byte), static_cast<char>(screen.Cell(row, column + 1).byte)};
    out += Utf8FromSjis(std::string_view(bytes, 2));
    // The loop adds one more: after a pair at columns 5 and 6 it goes on at column 7.
    ++column;
  }
}

}  // namespace

std::string TextDump(const Screen& screen) {
  std::string out;
  out.reserve(kTextRows * (kTextColumns + 1));
  for (int row = 1; row <= kTextRows; ++row) {
    AppendRow(screen, row, out);
    out += '\n';
  }
  return out;
}

void WriteTextDump(const Screen& screen, const std::filesystem::path& path, const StopFlag* stop) {
  const std::string text = TextDump(screen);
  OutputFile file;
  auto fail = [&](const char* what, const std::error_code& error) {
    throw HostError(HostErrorKind::Output, std::string(what) + " the text dump " + path.string() + ": " + OutputErrorText(error));
  };
  if (std::error_code error = file.Open(path, stop)) fail("cannot create", error);
  if (std::error_code error = file.Write(text)) fail("cannot write", error);
  if (std::error_code error = file.Commit()) fail("cannot write", error);
}

}  // namespace dsa98
