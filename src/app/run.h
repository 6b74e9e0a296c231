// Wiring: the backends the options choose, the run, and its exit status.
#pragma once

#include "app/options.h"

namespace dsa98 {

int Run(const Options& options);

}  // namespace dsa98
