#include "sweep/acquisition.h"

#include <bit>
#include <cstdint>

#include "console/console.h"
#include "link/link.h"
#include "link/ports.h"
#include "model/analyzer_state.h"
#include "model/correction_table.h"
#include "model/trace.h"
#include "runtime/checked_arith.h"
#include "runtime/conversions.h"
#include "runtime/program_end.h"
#include "sweep/sweep_run.h"

namespace dsa98 {

namespace {

// A table entry; entries beyond the table read as 0, like the never-loaded entries 13..15 do, so a
// column at or above 1500 MHz after the band shift gets no correction instead of an index error.
int16_t CalEntry(const CalTable& table, int16_t band, int16_t n) {
  if (band < 0 || band >= static_cast<int16_t>(table.size())) return 0;
  if (n < 0 || n >= static_cast<int16_t>(table[band].size())) return 0;
  return table[band][n];
}

// The column's frequency from the plan: the entry at or below it and the share of the way to the
// next one. The same in every sweep of the plan.
void FrequencyTerms(const SweepSettings& s, int16_t firstStep, ColumnCorrections::Column& terms) {
  const int16_t c = ColumnTableMHz(s, firstStep);
  int16_t d = RoundToInt16(FloorOf(static_cast<float>(c) / 100.0f));
  // The remainder keeps the sign of c: below 0 MHz it extrapolates below entry 0.
  const int16_t m = Sub16(c, Mul16(100, Quot16(c, 100)));
  if (d < 0) d = 0;
  terms.entryNumber = d;
  terms.share = static_cast<float>(m) / 100.0f;
}

// A change of the plan forgets every column worked out.
void KeepPlan(ColumnCorrections& kept, const SweepSettings& s, int16_t samplesPerColumn) {
  const ColumnCorrections::Plan plan{std::bit_cast<uint32_t>(s.stepMHz), std::bit_cast<uint32_t>(s.startMHz), s.band,
                                     samplesPerColumn};
  if (plan == kept.plan) return;
  kept.plan = plan;
  kept.known.reset();
}

// The correction at the frequency of column i's first step, interpolated between the 100 MHz
// entries of the band, added to the peak. The frequency terms are kept from the sweeps before,
// and so is the interpolation while the two entries stay the same: the steps left out would
// give the same values and cannot fail where they did not fail before.
void AddCorrection(AnalyzerState& a, ColumnCorrections& kept, int16_t column, int16_t firstStep) {
  const SweepSettings& s = a.sweep;
  KeepPlan(kept, s, a.samplesPerColumn);
  ColumnCorrections::Column& terms = kept.columns[column];
  const bool known = kept.known[column];
  if (!known) FrequencyTerms(s, firstStep, terms);
  const int16_t entry = CalEntry(a.calTable, s.band, terms.entryNumber);
  const int16_t nextEntry = CalEntry(a.calTable, s.band, Add16(terms.entryNumber, 1));
  if (!known || entry != terms.entry || nextEntry != terms.nextEntry) {
    const int16_t diff = Sub16(nextEntry, entry);
    terms.interpolation = RoundToInt16(static_cast<float>(diff) * terms.share);
    terms.entry = entry;
    terms.nextEntry = nextEntry;
  }
  kept.known[column] = true;
  a.trace[column] = Add16(Add16(entry, a.trace[column]), terms.interpolation);
}

}  // namespace

void BeginSweep(SweepRun& run) {
  AnalyzerState& a = run.state;
  run.console.MoveCursor(1, 1);
  run.console.WriteText("Now loading", TextEnd::LineEnd);
  SendSetupFrame(run.link, a.sweep);
  // The frame has just ended at the idle lines; the program writes them once more all the same.
  run.link.ports.WritePort(DataPort, LinesIdle);
  a.samplesPerColumn = Quot16(a.sweep.stepCount, kLastColumn);
}

void AcquireColumn(SweepRun& run, int16_t column) {
  AnalyzerState& a = run.state;
  const LinkContext& link = run.link;
  const int16_t q = a.samplesPerColumn;
  if (column < 0 || column >= static_cast<int16_t>(a.trace.size())) FatalError(FatalCode::BadIndex);
  const int16_t firstStep = Mul16(q, column);
  int16_t& peak = a.trace[column];
  peak = 0;
  // The break is looked at by the read and by every pass of the delay.
  for (int16_t j = 1; j <= q; ++j) {
    const int16_t sample = ReadSample(link);
    const int16_t k = Add16(firstStep, j);
    // Sample numbers run to 20000; a plan beyond the store would otherwise write past it.
    if (k >= static_cast<int16_t>(a.samples.size())) FatalError(FatalCode::BadIndex);
    a.samples[k] = sample;
    if (peak < sample) peak = sample;
    Delay(link, link.delayCount);
  }
  AddCorrection(a, run.caches.columnCorrections, column, firstStep);
}

}  // namespace dsa98
