/*
 * Ignores the options, writes one notice to standard error and returns 0.
 */
#include "run.h"

#include <iostream>

namespace dsa98 {

int Run(const Options&) {
  std::cerr << "dsa98: the analyzer is not wired up yet; see --help\n";
  return 0;
}

}  // namespace dsa98
