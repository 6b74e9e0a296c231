/*
 * Builds the link and the sweep's working set from the program's current parts.
 */
#include "control/program.h"

namespace dsa98 {

LinkContext LinkOf(Program& p) { return LinkOf(p.console, p.ports, p.clock, p.state.sweep.delayCount); }

SweepRun SweepRunOf(Program& p) { return SweepRun{p.console, LinkOf(p), p.state, p.caches, p.sweepObserver}; }

}  // namespace dsa98
