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

// Whether a sweep can be planned and measured at the settings' centre, in their band, at every
// span the planning gives (up to 1600 MHz): the plan and the frequency of every column fit their
// integers. A centre that cannot is never taken, so no later span key can make one.
bool CenterCanBePlanned(SweepSettings s);
// Whether a centre typed at the parameter entry can be taken: planned in the band it chooses.
bool CenterCanBeEntered(float centerMHz);
// `wanted` when it can be planned, else the last centre on the 25 kHz grid from the settings'
// centre towards `wanted` that can (the keys 6 and 4 stop there).
float CenterWithinPlan(const SweepSettings& s, float wanted);

}  // namespace dsa98
