// The link's view of the program: its port, its clock, its break flag and its delay count.
#pragma once

#include "console/console.h"
#include "link/link.h"
#include "model/program.h"

namespace dsa98 {

inline LinkContext LinkOf(Program& p) {
  LinkContext link{p.ports, p.clock, p.console.breakFlag(), p.sweep.delayCount};
  // What a long sweep draws is shown from its delays; only a console on the real clock has
  // anything to do there.
  if (p.console.ShowsChangesBetweenSteps())
    link.afterDelay = AfterDelay{[](void* console) { static_cast<Console*>(console)->ShowChangesIfDue(); }, &p.console};
  return link;
}

}  // namespace dsa98
