// Which front end shows the run: the one asked for, or under --display auto the best one there is.
#pragma once

#include <functional>
#include <string>

#include "app/options.h"

namespace dsa98 {

struct FrontEndChoice {
  DisplayChoice kind = DisplayChoice::Headless;  // never Auto
  std::string error;  // not empty: no front end can be had; what to tell the user
};

// Why a front end cannot be had, in a few words ("no display", "the terminal is 80x24 (needs
// 80x25)"), or the empty string when it can. Asked only when the choice needs to know.
using WhyNot = std::function<std::string()>;

// Under auto a key script means a headless run; without one the window comes first, then the
// terminal, and with neither the error names all that was missing.
FrontEndChoice ChooseFrontEnd(DisplayChoice display, bool haveKeyScript, const WhyNot& window, const WhyNot& terminal);

}  // namespace dsa98
