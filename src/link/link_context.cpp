#include "console/console.h"
#include "link/link.h"

namespace dsa98 {

LinkContext LinkOf(Console& console, Ports& ports, Clock& clock, int16_t delayCount) {
  LinkContext link{ports, clock, console.stop(), delayCount};
  // Only a console on the real clock has anything to show between two steps.
  if (console.ShowsChangesBetweenSteps())
    link.afterDelay = AfterDelay{[](void* target) { static_cast<Console*>(target)->ShowChangesIfDue(); }, &console};
  return link;
}

}  // namespace dsa98
