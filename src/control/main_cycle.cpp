// The main cycle: full start, parameter entry, plan and sweep, key poll, each falling into the next.
#include "control/main_cycle.h"

#include "console/console.h"
#include "control/key_commands.h"
#include "control/parameter_entry.h"
#include "control/program.h"
#include "display/graticule.h"
#include "display/status_panel.h"
#include "link/link.h"
#include "link/ports.h"
#include "model/cycle_entry.h"
#include "model/planning.h"
#include "runtime/conversions.h"
#include "runtime/program_end.h"
#include "sweep/correction_file.h"
#include "sweep/sweep_run.h"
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
  // The three CRs inside the banner spread it over rows 1 to 4, so with this line end and the
  // blank one the loading text lands on row 6.
  console.WriteText(bannerText, TextEnd::LineEnd);
  console.WriteText("", TextEnd::LineEnd);
  console.WriteText("Now Loading.....", TextEnd::LineEnd);
  console.WriteText("", TextEnd::LineEnd);
}

}  // namespace

void RunFullStart(Program& p) {
  AnalyzerState& a = p.state;
  if (p.sweepObserver) p.sweepObserver->SweepsLeft();
  p.ports.WritePort(DataPort, LinesIdle);
  p.console.ResetClip();
  p.console.SetForeground(7);
  p.console.ClearScreen();
  BuildBanner(a.bannerText);
  // The graticule drawn at parameter entry reads these tables, so they are filled before control
  // falls through to it.
  InitDisplayTables(a.plot, a.glyphRows);
  a.calFileName = kCorrectionFileName;
  ShowLoadingScreen(p.console, a.bannerText);
  // This link still carries the delay count from before the calibration; links made by later
  // LinkOf calls carry the new one.
  a.sweep.delayCount = CalibrateDelay(LinkOf(p));
  // Key 9 comes back through here, so a restart also drops a sequential mode chosen with ">".
  a.sweep.sweepMode = SweepMode::Batch;
  a.sweep.autoStep = 1;
  LoadCorrectionFile(p.files, p.console, a);
}

namespace {

void RunParameterEntry(Program& p) {
  const PlotGeometry& g = p.state.plot;
  p.console.CheckBreak();
  if (p.sweepObserver) p.sweepObserver->SweepsLeft();
  p.ports.WritePort(DataPort, LinesIdle);
  EnterParameters(p.console, p.state.sweep);
  DrawGraticule(p.console, g, p.state.glyphRows);
  // Set last, because DrawGraticule resets the clip to place its labels left of the plot box.
  p.console.SetClip(g.plotLeft, g.plotTop, g.plotRight, g.plotBottom);
}

// --sweeps N: the run ends right after the N-th sweep has been drawn.
void CountSweep(Console& console, int32_t& sweepsLeft) {
  // The default -1 fails this test, so such a run has no limit. Starting from 2, the first sweep
  // leaves 1 and the second reaches 0 and ends the run.
  if (sweepsLeft > 0) {
    --sweepsLeft;
    if (sweepsLeft == 0) console.EndProgram(kExitNormal);
  }
}

void RunPlanAndSweep(Program& p) {
  const SweepSettings& s = p.state.sweep;
  p.console.CheckBreak();
  // Planning comes first, so that the observer and the sweep below both work from the new plan.
  PlanNextSweep(p.state.sweep);
  if (p.sweepObserver) p.sweepObserver->SweepStarting(ViewOf(p.state));
  p.ports.WritePort(DataPort, LinesIdle);
  SweepRun run = SweepRunOf(p);
  if (s.sweepMode == SweepMode::Batch) SweepBatch(run);
  if (s.sweepMode == SweepMode::Sequential) SweepSequential(run);
  // Shown before the run may end after it, so that the last sweep is seen too.
  if (p.sweepObserver) p.sweepObserver->SweepDrawn(ViewOf(p.state));
  CountSweep(p.console, p.sweepsLeft);
}

CycleEntry RunKeyPoll(Program& p) {
  PollKeys(p.console, p.state.keyText);
  // With no key typed, no command matches and the result is PlanAndSweep, so sweeping simply goes
  // on.
  return DispatchKey(p);
}

}  // namespace

void BuildBanner(Text& bannerText) {
  const Text cr = CharText(13);
  bannerText = Concat(kAnalyzerTitle, cr);
  // The doubled CR leaves an empty row between the version and the origin line.
  bannerText = Concat(Concat(Concat(Concat(bannerText, kVersionLine), cr), cr), kOriginLine);
}

void PollKeys(Console& console, Text& keyText) {
  console.OperatorTurn(Turn::KeyPoll);
  // DispatchKey leaves the last command's key in here; without the clearing it would be carried
  // out again after the next sweep.
  keyText.clear();
  // A read with no key waiting adds nothing, so the length counts only what was typed. DispatchKey
  // uses it as the repeat count: "666" asks for a centre 3 percent of the span higher.
  for (int16_t i = 1; i <= kKeysPerPoll; ++i) keyText = Concat(keyText, console.ReadKeyNoWait());
  while (!console.ReadKeyNoWait().empty()) console.CheckBreak();
}

void MainCycle(Program& p) {
  CycleEntry entry = CycleEntry::FullStart;
  for (;;) {
    // The entry is the first phase to run, and the later ones follow by falling through. Key 0
    // gives ParameterEntry, which asks for centre and span again without a new calibration.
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
