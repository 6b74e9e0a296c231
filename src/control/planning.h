// Turning the operator's centre and span into a sweep plan the RF unit can run.
#pragma once

#include "model/sweep_settings.h"

namespace dsa98 {

// At parameter entry: band and IF offset from the centre as entered.
void ChooseBand(SweepSettings& s);
// Before every sweep, in this order.
void QuantiseSpan(SweepSettings& s);
void ChooseStepCount(SweepSettings& s);
void PlanSweep(SweepSettings& s);
// The plan of the next sweep: the three steps above.
void PlanNextSweep(SweepSettings& s);

}  // namespace dsa98
