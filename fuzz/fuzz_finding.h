// The finding of a fuzz target: a violated invariant aborts with its message, and libFuzzer takes
// the abort as a crash and keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace dsa98::fuzz {

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "dsa98 fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Expect(bool holds, const std::string& what) {
  if (!holds) Finding(what);
}

}  // namespace dsa98::fuzz
