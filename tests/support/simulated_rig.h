// The program over the simulated RF unit and the virtual clock, with the shipped BASE.DAT in a
// folder of its own: what a test of whole sweeps needs, started as far as a sweep needs it.
#pragma once

#include "console/console.h"
#include "runtime/files.h"
#include "control/program.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "platform/clock/virtual_clock.h"
#include "support/temp_folder.h"
#include "support/console_fakes.h"

namespace dsa98::testing {

class SimulatedRig {
 public:
  explicit SimulatedRig(const Scene& scene);

  // The full start: lines at rest, display tables, calibration (delayCount 100), BASE.DAT loaded.
  void StartUp();
  // The band from the centre as entered, then the plan, then the lines at rest, as before a sweep.
  void Plan(float centerMHz, float spanMHz);

  // What the next sweep works with, as the main cycle makes it.
  SweepRun Run() { return SweepRunOf(p); }

  const Screen& screen() const { return console_.screen(); }
  Console& console() { return console_; }
  const SimulatedRfUnit& unit() const { return unit_; }

 private:
  TempFolder folder_;
  KeyBuffer keys_;
  QuietOperator frontEnd_{keys_};
  VirtualClock clock_{25e-6};
  SimulatedRfUnit unit_;
  Console console_{keys_, frontEnd_, clock_};
  Files files_{folder_.path(), {}};

 public:
  Program p{console_, unit_, clock_, files_};
};

}  // namespace dsa98::testing
