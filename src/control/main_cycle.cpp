// The main cycle: full start, parameter entry, plan and sweep, key poll, each falling into the next.
#include "control/main_cycle.h"

#include "console/console.h"
#include "console/conversions.h"
#include "console/program_end.h"
#include "control/key_commands.h"
#include "control/parameter_entry.h"
#include "control/planning.h"
#include "control/program.h"
#include "display/plot_geometry.h"
#include "display/status_panel.h"
#include "link/link.h"
#include "link/ports.h"
#include "sweep/correction_file.h"
#include "sweep/trace_drawing.h"
#include "version.h"

namespace dsa98 {

namespace {

constexpr char kVersionLine[] = "dsa98 version " DSA98_VERSION;
constexpr char kOriginLine[] = "Linux port of the PC-9800 analyzer terminal";

constexpr int16_t kKeysPerPoll = 10;

void RunFullStart(Program& p) {
  p.ports.WritePort(kDataPort, LinesIdle);
  p.console.ResetClip();
  p.console.SetForeground(7);
  p.console.ClearScreen();
  BuildBanner(p);
  InitDisplayTables(p);
  CalibrateDelay(p);
  p.sweep.autoStep = 1;
  LoadCorrectionFile(p);
}

void RunParameterEntry(Program& p) {
  p.console.CheckBreak();
  p.ports.WritePort(kDataPort, LinesIdle);
  EnterParameters(p);
  DrawGraticule(p);
  p.console.SetClip(p.plot.plotLeft, p.plot.plotTop, p.plot.plotRight, p.plot.plotBottom);
}

// --sweeps N: the run ends right after the N-th sweep has been drawn.
void CountSweep(Program& p) {
  if (p.sweepsLeft > 0) {
    --p.sweepsLeft;
    if (p.sweepsLeft == 0) p.console.EndProgram(kExitNormal);
  }
}

void RunPlanAndSweep(Program& p) {
  p.console.CheckBreak();
  PlanNextSweep(p.sweep);
  p.ports.WritePort(kDataPort, LinesIdle);
  if (p.sweep.sweepMode == 1) SweepBatch(p);
  if (p.sweep.sweepMode == 2) SweepSequential(p);
  CountSweep(p);
}

CycleEntry RunKeyPoll(Program& p) {
  PollKeys(p);
  return DispatchKey(p);
}

}  // namespace

void BuildBanner(Program& p) {
  const Text cr = CharText(13);
  p.bannerText = Concat(kAnalyzerTitle, cr);
  p.bannerText = Concat(Concat(Concat(Concat(p.bannerText, kVersionLine), cr), cr), kOriginLine);
}

void PollKeys(Program& p) {
  p.console.OperatorTurn(Turn::KeyPoll);
  p.keyText.clear();
  for (int16_t i = 1; i <= kKeysPerPoll; ++i) p.keyText = Concat(p.keyText, p.console.ReadKeyNoWait());
  while (!p.console.ReadKeyNoWait().empty()) p.console.CheckBreak();
}

void MainCycle(Program& p) {
  CycleEntry entry = CycleEntry::FullStart;
  for (;;) {
    switch (entry) {
      case CycleEntry::FullStart:
        RunFullStart(p);
        [[fallthrough]];
      case CycleEntry::ParameterEntry:
        RunParameterEntry(p);
        [[fallthrough]];
      case CycleEntry::PlanAndSweep:
        RunPlanAndSweep(p);
        [[fallthrough]];
      case CycleEntry::KeyPoll:
        entry = RunKeyPoll(p);
        break;
    }
  }
}

}  // namespace dsa98
