/*
 * Reads the shipped BASE.DAT and cuts its first line into fixed four-character fields, checking
 * the line's length before any field is taken. The figures are kept in a static; if reading
 * throws, it stays uninitialized and the next call reads again.
 */
#include "support/shipped_base_dat.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dsa98::testing {

namespace {

constexpr std::size_t kField = 4;
constexpr std::size_t kEntriesInFile = 13;
// 4 * (3 + 2 * 13) = 116 characters.
constexpr std::size_t kLineLength = kField * (3 + 2 * kEntriesInFile);

const std::string kPath = std::string(DSA98_EXAMPLES) + "/BASE.DAT";

// stod stops at the first character that cannot belong to the number, so the rest must be blanks:
// " 12 " gives 12, "1 2 " is refused.
double FieldValue(const std::string& line, std::size_t index) {
  const std::string field = line.substr(index * kField, kField);
  std::size_t used = 0;
  const double value = std::stod(field, &used);
  if (field.find_first_not_of(' ', used) != std::string::npos)
    throw std::runtime_error(kPath + ": field " + std::to_string(index) + " '" + field + "' is not one number");
  return value;
}

BaseDatFigures Read() {
  BaseDatFigures figures;
  std::ifstream in(kPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + kPath);
  figures.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // With no CR LF in the file, find returns npos, which fails the same test.
  const std::size_t end = figures.bytes.find("\r\n");
  if (end != kLineLength) throw std::runtime_error(kPath + ": the first line is not 29 fields of 4 characters");
  figures.firstLine = figures.bytes.substr(0, end);

  figures.bias = static_cast<int>(FieldValue(figures.firstLine, 0));
  figures.attCs = static_cast<int>(FieldValue(figures.firstLine, 1));
  figures.attUv = static_cast<int>(FieldValue(figures.firstLine, 2));
  // Band 1 starts at field 3 + 13 = 16. A field of 0.3 becomes 3.6 and rounds to 4 counts.
  for (std::size_t band = 0; band < 2; ++band)
    for (std::size_t entry = 0; entry < kEntriesInFile; ++entry)
      figures.counts[band][entry] =
          static_cast<int16_t>(std::nearbyint(12.0 * FieldValue(figures.firstLine, 3 + band * kEntriesInFile + entry)));
  return figures;
}

}  // namespace

const BaseDatFigures& ShippedBaseDat() {
  static const BaseDatFigures figures = Read();
  return figures;
}

}  // namespace dsa98::testing
