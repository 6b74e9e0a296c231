// The main cycle: full start, parameter entry, plan and sweep, key poll, each falling into the next.
#include "control/main_cycle.h"

#include "model/cycle_entry.h"

#include "console/console.h"
#include "runtime/conversions.h"
#include "runtime/program_end.h"
#include "control/key_commands.h"
#include "control/parameter_entry.h"
#include "control/planning.h"
#include "model/program.h"
#include "display/graticule.h"
#include "display/status_panel.h"
#include "link/link.h"
#include "link/ports.h"
#include "sweep/correction_file.h"
#include "sweep/program_link.h"
#include "sweep/trace_drawing.h"
#include "version.h"

namespace dsa98 {

namespace {

constexpr char kVersionLine[] = "dsa98 version " DSA98_VERSION;
constexpr char kOriginLine[] = "Linux port of the PC-9800 analyzer terminal";

constexpr int16_t kKeysPerPoll = 10;

// The start-up screen of the calibration: the banner, "Now Loading.....", the cursor on row 8.
void ShowLoadingScreen(Console& console, const Text& bannerText) {
  console.MoveCursor(1, 1);
  console.WriteText(bannerText, TextEnd::LineEnd);
  console.WriteText("", TextEnd::LineEnd);
  console.WriteText("Now Loading.....", TextEnd::LineEnd);
  console.WriteText("", TextEnd::LineEnd);
}

}  // namespace

void RunFullStart(Program& p) {
  p.ports.WritePort(DataPort, LinesIdle);
  p.console.ResetClip();
  p.console.SetForeground(7);
  p.console.ClearScreen();
  BuildBanner(p);
  InitDisplayTables(p);
  p.calFileName = kCorrectionFileName;
  ShowLoadingScreen(p.console, p.bannerText);
  LinkContext link = LinkOf(p);
  p.sweep.delayCount = CalibrateDelay(link);
  p.sweep.sweepMode = SweepMode::Batch;
  p.sweep.autoStep = 1;
  LoadCorrectionFile(p);
}

namespace {

void RunParameterEntry(Program& p) {
  p.console.CheckBreak();
  p.ports.WritePort(DataPort, LinesIdle);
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
  p.ports.WritePort(DataPort, LinesIdle);
  if (p.sweep.sweepMode == SweepMode::Batch) SweepBatch(p);
  if (p.sweep.sweepMode == SweepMode::Sequential) SweepSequential(p);
  // Shown before the run may end after it, so that the last sweep is seen too.
  if (p.sweepObserver) p.sweepObserver->SweepDrawn(ViewOf(p));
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
