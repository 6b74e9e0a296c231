// The code of the fatal error that a call raises, or -1 when it returns.
#pragma once

#include "runtime/program_end.h"

namespace dsa98::testing {

template <typename F>
int FatalCodeOf(F&& call) {
  try {
    call();
  } catch (const FatalErrorSignal& signal) {
    return CodeNumber(signal.code);
  }
  return -1;
}

}  // namespace dsa98::testing
