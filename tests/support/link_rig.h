// The console rig with a port that records every access, and the link over it.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "link/ports.h"
#include "support/console_rig.h"
#include "support/recording_ports.h"

namespace dsa98::testing {

struct LinkRig : ConsoleRig {
  RecordingPorts ports;

  // The link as the program makes it, over these ports (or others), with this delay count.
  LinkContext Link(int16_t delayCount = 0) { return LinkOver(ports, delayCount); }
  LinkContext LinkOver(Ports& over, int16_t delayCount = 0) { return LinkOf(console, over, clock, delayCount); }
};

}  // namespace dsa98::testing
