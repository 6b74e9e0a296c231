// The analyzer assembled with the machine under it: its state, the console, the ports to the RF
// unit, the clock and the files. One for the whole run, made by whoever runs the program and
// passed to the main cycle.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "model/analyzer_state.h"
#include "model/sweep_observer.h"
#include "sweep/sweep_run.h"

namespace dsa98 {

class Clock;
class Console;
class Files;

struct Program {
  Program(Console& console, Ports& ports, Clock& clock, Files& files)
      : console(console), ports(ports), clock(clock), files(files) {}

  AnalyzerState state;
  SweepCaches caches;

  // --sweeps N: the run ends right after this many sweeps have been drawn; -1: no limit.
  int32_t sweepsLeft = -1;
  // Watches the drawn sweeps from beside the analyzer; none: nobody watches.
  SweepObserver* sweepObserver = nullptr;

  Console& console;
  Ports& ports;
  Clock& clock;
  Files& files;
};

// The link over the program's ports with the delay count as it is now.
LinkContext LinkOf(Program& p);
// What the next sweep works with.
SweepRun SweepRunOf(Program& p);

}  // namespace dsa98
