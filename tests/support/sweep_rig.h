// The link rig with the analyzer's state, the files in a folder of the test's own and what the
// sweeps keep: enough to run the display and the sweep parts on their own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/analyzer_state.h"
#include "runtime/files.h"
#include "sweep/sweep_run.h"
#include "sweep/trace_drawing.h"
#include "support/temp_folder.h"
#include "support/link_rig.h"

namespace dsa98::testing {

struct SweepRig : LinkRig {
  explicit SweepRig(std::vector<std::string> tail = {}) : files(folder.path(), std::move(tail)) {}

  TempFolder folder;
  Files files;
  AnalyzerState state;
  SweepCaches caches;

  // What a sweep works with now: the link with the state's delay count as it is.
  SweepRun Run(SweepObserver* observer = nullptr) {
    return SweepRun{console, Link(state.sweep.delayCount), state, caches, observer};
  }
};

// A whole sweep over a run made for it, as the main cycle makes one for every sweep.
inline void SweepBatchOver(SweepRun run) { SweepBatch(run); }
inline void SweepSequentialOver(SweepRun run) { SweepSequential(run); }

}  // namespace dsa98::testing
