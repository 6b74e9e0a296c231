// The shipped examples/BASE.DAT and its figures, read from the file itself: the one place the
// tests take them from, so a change of the file changes every expectation built on it.
#pragma once

#include <string>

#include "model/correction_table.h"

namespace dsa98::testing {

struct BaseDatFigures {
  std::string bytes;      // the whole file
  std::string firstLine;  // the line the program reads, without its CR LF
  int bias = 0, attCs = 0, attUv = 0;
  // The corrections in A/D counts (the file's value times 12), as the table holds them after
  // loading: entries 0..12 of each band from the file, 13..15 zero.
  CalTable counts{};
};

// Read once, on the first call. The file is taken apart here by its fixed layout (four characters
// a value: the offset, the two attenuators, then 13 corrections of band 0 and 13 of band 1), not
// by the program's loader; a file that does not fit the layout throws std::runtime_error.
const BaseDatFigures& ShippedBaseDat();

}  // namespace dsa98::testing
