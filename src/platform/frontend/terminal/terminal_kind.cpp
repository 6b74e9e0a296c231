#include "platform/frontend/terminal/terminal_kind.h"

#include <cstring>

namespace dsa98 {

TerminalKind KindOfTerminal(const char* term) {
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return {false, false};
  return {};
}

std::string WithoutColours(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes.compare(at, 2, "\x1b[") == 0) {
      // Parameters are digits and ";"; a sequence that ends in "m" sets colours or attributes.
      std::size_t end = at + 2;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
      if (end < bytes.size() && bytes[end] == 'm') {
        at = end + 1;
        continue;
      }
    }
    out += bytes[at++];
  }
  return out;
}

}  // namespace dsa98
