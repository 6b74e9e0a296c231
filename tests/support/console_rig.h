// A console over the fakes: a key buffer, an operator that never types unless told, a clock that
// takes no time. What a test of the console and of everything that draws on it starts from.
#pragma once

#include "console/console.h"
#include "console/keyboard.h"
#include "support/console_fakes.h"

namespace dsa98::testing {

struct ConsoleRig {
  KeyBuffer keys;
  QuietOperator frontEnd{keys};
  InstantClock clock;
  Console console{keys, frontEnd, clock};
};

}  // namespace dsa98::testing
