/*
 * Copies BASE.DAT into the rig's folder on construction, so that it is there before the start
 * runs, then takes the program through its start and the plan of a sweep.
 */
#include "support/simulated_rig.h"

#include <filesystem>
#include <string>

#include "control/main_cycle.h"
#include "model/planning.h"
#include "display/graticule.h"
#include "link/link.h"
#include "link/ports.h"
#include "sweep/correction_file.h"

namespace dsa98::testing {

SimulatedRig::SimulatedRig(const Scene& scene) : unit_(scene) {
  std::filesystem::copy_file(std::string(DSA98_EXAMPLES) + "/BASE.DAT", folder_.path() / "BASE.DAT");
}

void SimulatedRig::StartUp() {
  RunFullStart(p);
}

void SimulatedRig::Plan(float centerMHz, float spanMHz) {
  p.state.sweep.centerMHz = centerMHz;
  p.state.sweep.spanRequestMHz = spanMHz;
  // The new centre must be stored by now, since the band follows from it.
  ChooseBand(p.state.sweep);
  PlanNextSweep(p.state.sweep);
  p.ports.WritePort(DataPort, LinesIdle);
}

}  // namespace dsa98::testing
