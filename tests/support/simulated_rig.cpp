#include "support/simulated_rig.h"

#include <filesystem>
#include <string>

#include "control/planning.h"
#include "display/plot_geometry.h"
#include "link/link.h"
#include "link/ports.h"
#include "sweep/correction_file.h"

namespace dsa98::testing {

SimulatedRig::SimulatedRig(const Scene& scene) : unit_(scene) {
  std::filesystem::copy_file(std::string(DSA98_EXAMPLES) + "/BASE.DAT", folder_.path() / "BASE.DAT");
}

void SimulatedRig::StartUp() {
  p.ports.WritePort(kDataPort, LinesIdle);
  InitDisplayTables(p);
  CalibrateDelay(p);
  p.sweep.autoStep = 1;
  LoadCorrectionFile(p);
}

void SimulatedRig::Plan(float centerMHz, float spanMHz) {
  p.sweep.centerMHz = centerMHz;
  p.sweep.spanRequestMHz = spanMHz;
  ChooseBand(p.sweep);
  PlanNextSweep(p.sweep);
  p.ports.WritePort(kDataPort, LinesIdle);
}

}  // namespace dsa98::testing
