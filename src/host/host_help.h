// The help of the host key F1: the analyzer's command keys, what the panel's fields mean, the
// two drawing modes, the host keys, and where the files go. 25 lines of at most 80 columns, UTF-8,
// so that it covers the analyzer's screen in a window and in a terminal alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dsa98 {

struct HelpFacts {
  std::string workdir;  // where TEST.PRN and the snapshots go
  std::string csv;      // --csv, empty: none
  int averageCount = 8;
  bool window = false;  // F11 and the mouse are the window's
};

std::vector<std::string> HelpLines(const HelpFacts& facts);
// How many terminal columns the UTF-8 text takes (two for a character of the double-byte range).
int DisplayWidth(std::string_view utf8);
// The text cut to that many columns, whole characters only.
std::string CutToWidth(std::string utf8, int width);

}  // namespace dsa98
