// Fatal error signals, their messages and the place of the failing step.
#include "runtime/program_end.h"

#include <cstdio>
#include <string_view>

namespace dsa98 {

namespace {

// The file's own name, without the folders of the build machine, so that a place does not depend
// on where the sources were checked out.
std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// FNV-1a folded to 16 bits: a stable segment number for each source file.
uint16_t SegmentOf(std::string_view fileName) {
  uint32_t hash = 2166136261u;
  for (char c : fileName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>(hash >> 16 ^ (hash & 0xFFFF));
}

}  // namespace

void FatalError(FatalCode code, std::source_location where) {
  uint32_t segment = SegmentOf(BaseName(where.file_name()));
  uint32_t offset = where.line() & 0xFFFF;
  throw FatalErrorSignal{code, segment << 16 | offset};
}

Text FatalPlaceText(uint32_t place) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
  return text;
}

}  // namespace dsa98
