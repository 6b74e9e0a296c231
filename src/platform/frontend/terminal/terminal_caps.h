// What the terminal the program runs in can show, from what it says of itself: the locale's
// character set (UTF-8 or not), the terminfo entry of TERM (colours, cursor addressing, the
// alternate screen), COLORTERM for direct colour, and its answers to two queries at start: the
// primary device attributes (DA1; attribute 4 is sixel graphics) and the kitty graphics
// protocol's query. Nothing here blocks: the answers are awaited for a short time only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dsa98 {

// --terminal-graphics: how the pixel plane is shown.
enum class TerminalGraphics : uint8_t {
  Auto,     // sixel or kitty where the terminal answers for it, else braille
  Sixel,    // a picture in the DEC sixel format
  Kitty,    // a picture through the kitty graphics protocol, under the text
  Braille,  // braille dots (ASCII shapes where the terminal is not UTF-8)
  None,     // the text cells only
};

enum class ColourDepth : uint8_t { None, Eight, Indexed256, Direct };

// What the terminfo entry of TERM says; nothing when TERM has none.
struct TerminfoFacts {
  int colours = -1;  // "colors"; -1: none
  bool cursorAddressing = false;  // "cup"
  bool alternateScreen = false;   // "smcup"
};

struct TerminalFacts {
  std::string term;       // TERM
  std::string colorTerm;  // COLORTERM
  std::string locale;     // LC_ALL, else LC_CTYPE, else LANG, as the C library picks them
  std::optional<TerminfoFacts> terminfo;
};

// The facts of this process: its environment and the terminfo entry of its TERM.
TerminalFacts FactsOfEnvironment();

struct TerminalCapabilities {
  bool utf8 = true;              // braille and the text's own characters; else ASCII
  ColourDepth colours = ColourDepth::Eight;
  bool cursorAddressing = true;  // else frames are written line by line, as plain text
  bool alternateScreen = true;
  friend bool operator==(const TerminalCapabilities&, const TerminalCapabilities&) = default;
};

// TERM=dumb (and any entry without cursor addressing) gets plain lines of ASCII and no escape
// sequence at all; an unknown TERM is taken for an ANSI terminal of eight colours.
TerminalCapabilities CapabilitiesOf(const TerminalFacts& facts);

// The queries written at start: the kitty graphics query, the cell size in pixels (CSI 16 t),
// then DA1, which every terminal answers, so its answer closes the others.
std::string_view GraphicsQueries();
// Every terminal that knows escape sequences answers DA1 at once; one that does not is waited for this
// long, once, at start.
inline constexpr std::chrono::milliseconds kAnswerTimeout{1000};

// The terminal's answers, taken from whatever it sends back; the other bytes (keys typed
// meanwhile) are kept for the key decoder.
class TerminalAnswers {
 public:
  void Feed(std::string_view bytes);
  // DA1 has been answered: every answer that will come has come.
  bool complete() const { return attributesSeen_; }
  bool sixel() const { return sixel_; }
  bool kitty() const { return kitty_; }
  // The size of a cell in pixels, from CSI 16 t; 0 when not answered.
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  const std::string& keys() const { return keys_; }

 private:
  void Sequence(std::string_view sequence);

  std::string pending_;  // a sequence begun and not ended yet
  std::string keys_;
  bool attributesSeen_ = false, sixel_ = false, kitty_ = false;
  int cellWidth_ = 0, cellHeight_ = 0;
};

// What --terminal-graphics and the answers give: Auto becomes Sixel or Kitty where answered for,
// else Braille.
TerminalGraphics ResolveGraphics(TerminalGraphics asked, const TerminalAnswers& answers);

}  // namespace dsa98
