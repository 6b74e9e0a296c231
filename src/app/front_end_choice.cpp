/*
 * Settles the display in one pass: a front end asked for by name is tested alone and never swapped
 * for another, while Auto leaves the switch for the tests below it.
 */
#include "app/front_end_choice.h"

namespace dsa98 {

FrontEndChoice ChooseFrontEnd(DisplayChoice display, bool haveKeyScript, const WhyNot& window, const WhyNot& terminal) {
  switch (display) {
    case DisplayChoice::Headless: return {DisplayChoice::Headless, {}};
    case DisplayChoice::Window:
      if (std::string why = window(); !why.empty())
        return {DisplayChoice::Window, "cannot open a window: " + why + "; use --display terminal or headless"};
      return {DisplayChoice::Window, {}};
    case DisplayChoice::Terminal:
      if (std::string why = terminal(); !why.empty())
        return {DisplayChoice::Terminal, "cannot use the terminal: " + why + "; use --display window or headless"};
      return {DisplayChoice::Terminal, {}};
    case DisplayChoice::Auto: break;
  }
  if (haveKeyScript) return {DisplayChoice::Headless, {}};
  // The order matters: terminal() is asked only after window() has given a reason.
  const std::string noWindow = window();
  if (noWindow.empty()) return {DisplayChoice::Window, {}};
  const std::string noTerminal = terminal();
  if (noTerminal.empty()) return {DisplayChoice::Terminal, {}};
  // Headless is also a successful answer, so only a non-empty error marks this one as a failure.
  return {DisplayChoice::Headless,
          noWindow + ", " + noTerminal + ", and no --keys script (give one for a run without a screen)"};
}

}  // namespace dsa98
