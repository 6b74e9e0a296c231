// The scan of a prompted number entry: the value by TextToNumber's rules, and whether the number
// is all the entry holds.
#pragma once

#include "console/text.h"

namespace dsa98 {

struct NumberScan {
  double value;
  // Only blanks follow the number (a "," and a second value, or a letter, do not count).
  bool wholeText;
};

NumberScan ScanNumber(const Text& text);

}  // namespace dsa98
