// The program's spine: start-up, then sweep and key poll for ever.
#pragma once

#include "runtime/text.h"

namespace dsa98 {

class Console;
struct Program;

// Never returns: the run ends by an exception (EndProgram, FatalError, break).
[[noreturn]] void MainCycle(Program& p);
// The full start: lines at rest, screen cleared, banner, display tables, calibration, BASE.DAT.
void RunFullStart(Program& p);
// The banner of the start-up screen: title, version and origin lines joined by CR.
void BuildBanner(Text& bannerText);
// Fills keyText with the keys typed during the sweep, at most ten; drops the rest.
void PollKeys(Console& console, Text& keyText);

}  // namespace dsa98
