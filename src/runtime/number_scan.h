// The scan of a number text by TextToNumber's rules: the value, and whether the number
// is all the text holds.
#pragma once

#include "runtime/text.h"

namespace dsa98 {

struct NumberScan {
  double value;
  // Only blanks follow the number (a "," and a second value, or a letter, do not count).
  bool wholeText;
};

NumberScan ScanNumber(const Text& text);

}  // namespace dsa98
