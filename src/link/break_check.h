// The break check the link makes before every step.
#pragma once

#include "link/link.h"
#include "runtime/program_end.h"

namespace dsa98 {

inline void CheckBreak(const LinkContext& link) {
  if (link.stop.Requested()) [[unlikely]]
    throw BreakSignal{};
}

// The original looks at the break key before every step, so before every write.
inline void Put(const LinkContext& link, uint8_t lines) {
  CheckBreak(link);
  link.ports.WritePort(DataPort, lines);
}

}  // namespace dsa98
