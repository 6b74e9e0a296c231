// What the terminal that TERM names can show besides text put where the cursor is sent.
#pragma once

#include <string>
#include <string_view>

namespace dsa98 {

// A terminal called "dumb" (an editor's shell buffer, a plain serial line) has neither an
// alternate screen to show the program on nor colours; the program draws on its one screen, in its
// one colour. Any other name is taken for a terminal that has both, as nearly every one has.
struct TerminalKind {
  bool alternateScreen = true;
  bool colours = true;
};
TerminalKind KindOfTerminal(const char* term);

// The bytes without their colour and attribute sequences (ESC [ ... m).
std::string WithoutColours(std::string_view bytes);

}  // namespace dsa98
