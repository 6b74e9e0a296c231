/*
 * Places a level on the plot with the view's own scale.
 */
#include "host/host_view.h"

namespace dsa98 {

double RowOfLevel(double dbm, const HostView& view) { return view.levels.RowOf(dbm, view.scale); }

}  // namespace dsa98
