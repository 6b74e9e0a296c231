// Wiring: the backends the options choose, the run, and its exit status.
#pragma once

#include "app/options.h"

namespace dsa98 {

// The exit status of the run. What the options ask for and cannot be had (a front end, a folder,
// a device, an input file) is a HostError, thrown before anything is drawn.
int Run(const Options& options);

}  // namespace dsa98
