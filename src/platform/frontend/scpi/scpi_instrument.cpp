/*
 * Answers the SCPI commands from three sources: the last drawn sweep that SweepWatch keeps, the
 * host layer's view, and the ScpiOperator that types on the analyzer's turns. SweepWatch copies a
 * sweep under its mutex and passes the event on, so queries work on a copy of their own. Commands
 * that need the analyzer to act are queued and return a ticket, which State follows until the
 * operator finishes it; marker, offset and CSV commands go straight to the host layer. A Refusal
 * without a value means success. Marker numbers are 1-based here and 0-based in the host layer.
 */
#include "platform/frontend/scpi/scpi_instrument.h"

#include <charconv>
#include <cmath>

#include "host/host_layer.h"
#include "host/host_view.h"
#include "scpi/scpi_format.h"
#include "version.h"

namespace dsa98 {

namespace {

scpi::Error Conflict(std::string detail) { return scpi::Error{scpi::ErrorCode::SettingsConflict, std::move(detail)}; }

// The analyzer shows a single with 7 significant digits (its panel, TEST.PRN).
constexpr int kShownDigits = 7;

std::string MarkerOff(int number) { return "marker " + std::to_string(number) + " is off"; }

// The shortest text that reads back as the same single: what the prompt is typed to get it again.
std::string ShownText(float mhz) {
  // With no precision given, to_chars picks the fewest digits that still identify the single;
  // HzOfShownMHz rounds to the analyzer's 7 instead.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, mhz);
  return std::string(buffer, error == std::errc() ? end : buffer);
}

}  // namespace

double HzOfShownMHz(float mhz) {
  char text[32];
  // Going through the text removes the single's rounding error: 100.1 is stored as about
  // 100.0999985, is written as "100.1" and gives 100100000 Hz, where a direct product would give
  // 100099998.
  const auto [end, error] = std::to_chars(text, text + sizeof text, mhz, std::chars_format::general, kShownDigits);
  double value = 0;
  if (error == std::errc()) std::from_chars(text, end, value);
  return std::nearbyint(value * 1e6);
}

void SweepWatch::SweepStarting(const AnalyzerView& view) noexcept {
  if (next_) next_->SweepStarting(view);
}

void SweepWatch::ColumnDrawn(const AnalyzerView& view, int16_t column) noexcept {
  if (next_) next_->ColumnDrawn(view, column);
}

void SweepWatch::SweepDrawn(const AnalyzerView& view) noexcept {
  {
    // The lock covers only the copy and ends before the next observer runs, so a query does not
    // wait for that observer's work.
    std::lock_guard lock(mutex_);
    last_.record.Take(view);
    // A count of 0 tells the queries that no sweep has been drawn and that the record holds no
    // plan.
    ++last_.count;
  }
  if (next_) next_->SweepDrawn(view);
}

void SweepWatch::SweepsLeft() noexcept {
  if (next_) next_->SweepsLeft();
}

SweepWatch::Last SweepWatch::last() const {
  // Returned by value, so plan and trace stay those of one sweep while the next one is stored.
  std::lock_guard lock(mutex_);
  return last_;
}

ScpiInstrument::ScpiInstrument(std::string unit, const SweepWatch& watch, ScpiOperator& hands, HostLayer& host)
    : unit_(std::move(unit)), watch_(watch), hands_(hands), host_(host) {}

// The four comma-separated fields of *IDN?: maker, model, serial number and version, with 0 for no
// serial number. DSA98_VERSION must be a string literal, since it is joined to the one before it.
std::string ScpiInstrument::Identity() const { return "dsa98," + unit_ + ",0," DSA98_VERSION; }

// Growth of either counter changes the sum, so one number covers both the analyzer's turns and the
// host layer.
uint64_t ScpiInstrument::Generation() const { return hands_.generation() + host_.version(); }

std::optional<scpi::PlannedSweep> ScpiInstrument::Planned() const {
  const SweepWatch::Last last = watch_.last();
  if (last.count == 0) return std::nullopt;
  const SweepSettings& s = last.record.sweep;
  return scpi::PlannedSweep{HzOfShownMHz(s.centerMHz), HzOfShownMHz(s.spanMHz), HzOfShownMHz(s.startMHz),
                            HzOfShownMHz(s.stopMHz), HzOfShownMHz(s.stepMHz)};
}

// Empty until the operator has timed the span between two key polls.
std::optional<double> ScpiInstrument::SweepSeconds() const { return hands_.sweepSeconds(); }
// ATTuv's units at the level model's dB a unit (--att-step-db; the simulated unit's 1 dB).
scpi::Refusal ScpiInstrument::Attenuation(double& db) const {
  const std::optional<double> step = host_.View()->levels.calibration().attStepDb;
  if (!step) return Conflict("the attenuator's dB per unit is not known (--att-step-db)");
  // With a step of 1 dB, 20 units give 20 dB.
  db = watch_.last().record.sweep.attUv * *step;
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> ScpiInstrument::PlannedEntry() const {
  const SweepWatch::Last last = watch_.last();
  if (last.count == 0) return std::nullopt;
  // These texts are typed at the prompts again when a new entry is turned away, so they must read
  // back as exactly the values planned before.
  return std::make_pair(ShownText(last.record.sweep.centerMHz), ShownText(last.record.sweep.spanMHz));
}

scpi::Ticket ScpiInstrument::TypeEntry(double centerMHz, double spanMHz) {
  // The third part is the fallback: if a prompt comes back after the new text, the operator types
  // the old plan and the ticket ends as refused. Before the first sweep there is no fallback, and
  // the entry ends there.
  return hands_.QueueEntry(ScpiOperator::Entry{scpi::EntryText(centerMHz), scpi::EntryText(spanMHz), PlannedEntry()});
}

// The last plan serves as the entry itself. Without one the operator leaves the prompts to the
// clients' next entry.
scpi::Ticket ScpiInstrument::Restart() { return hands_.QueueRestart(PlannedEntry()); }

scpi::Refusal ScpiInstrument::TypeKeys(const std::string& keys, scpi::Ticket& ticket) {
  // The whole string is checked before anything is queued, so one bad character means that no key
  // is typed. Space (0x20) to tilde (0x7E) pass.
  for (char c : keys)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return scpi::Error{scpi::ErrorCode::IllegalParameterValue, "keys are printable ASCII characters"};
  ticket = hands_.QueueKeys(keys);
  return std::nullopt;
}

scpi::Refusal ScpiInstrument::Trace(scpi::TraceName name, scpi::TraceData& levels) const {
  if (name == scpi::TraceName::Live) {
    // In dBm at the input, with the host layer's calibration, as its traces and its CSV.
    const SweepWatch::Last last = watch_.last();
    // The calibration is the one in force at the query, not when the sweep was drawn.
    const LevelModel levelModel = LevelModelOf(last.record, host_.View()->levels.calibration());
    levels.values.resize(kColumns);
    for (int i = 0; i < kColumns; ++i) levels.values[i] = levelModel.LevelOf(last.record.trace[i], last.record.sweep).dbm;
    return std::nullopt;
  }
  // Held to the end of the method, because `trace` points into this view.
  const std::shared_ptr<const HostView> shown = host_.View();
  const HostView& view = *shown;
  const std::optional<LevelTrace>* trace = nullptr;
  bool on = false;
  const char* off = "";
  switch (name) {
    case scpi::TraceName::MaxHold: trace = &view.maxHold, on = view.maxHoldOn, off = "MAXHold is off (F2)"; break;
    case scpi::TraceName::MinHold: trace = &view.minHold, on = view.minHoldOn, off = "MINHold is off (F3)"; break;
    case scpi::TraceName::Average: trace = &view.average, on = view.averageOn, off = "AVERage is off (F4)"; break;
    case scpi::TraceName::Reference:
      trace = &view.reference, on = view.referenceOn, off = "REFerence is off (F5, F6)";
      break;
    case scpi::TraceName::Live: break;
  }
  // `on` is tested first: it stays false when no case has set `trace`, so a null pointer is not
  // followed.
  if (!on || !trace->has_value()) return Conflict(off);
  levels.values.assign((*trace)->begin(), (*trace)->end());
  return std::nullopt;
}

scpi::Refusal ScpiInstrument::TraceFrequencies(scpi::TraceData& hz) const {
  const SweepWatch::Last last = watch_.last();
  hz.values.resize(kColumns);
  // Taken from the sweep's own record and not rounded to whole Hz, unlike the plan's frequencies.
  for (int i = 0; i < kColumns; ++i) hz.values[i] = ColumnMHz(last.record, i) * 1e6;
  return std::nullopt;
}

// The host layer's markers M1..M4 are SCPI's markers 1..4.
scpi::Refusal ScpiInstrument::Marker(int number, scpi::MarkerAction action, double hz) {
  // The number must be 1 to 4; it indexes modes_ unchecked.
  const int n = number - 1;
  switch (action) {
    case scpi::MarkerAction::On:
    case scpi::MarkerAction::Off:
      // A marker switched off forgets delta mode and reads its own position and level when it
      // comes back.
      if (action == scpi::MarkerAction::Off) modes_[n] = scpi::MarkerMode::Position;
      // A false result counts only for On; Off succeeds either way.
      if (!host_.SetMarkerOn(n, action == scpi::MarkerAction::On) && action == scpi::MarkerAction::On)
        return Conflict("there is no sweep to put the marker on yet");
      return std::nullopt;
    case scpi::MarkerAction::ToPeak:
      if (!host_.MarkerToPeak(n)) return Conflict("there is no sweep to put the marker on yet");
      return std::nullopt;
    case scpi::MarkerAction::NextPeak:
    case scpi::MarkerAction::NextPeakRight:
    case scpi::MarkerAction::NextPeakLeft: {
      // NextPeak without a direction searches to the right.
      const bool right = action != scpi::MarkerAction::NextPeakLeft;
      if (!host_.MarkerToNextPeak(n, right)) return Conflict(right ? "no peak further right" : "no peak further left");
      return std::nullopt;
    }
    case scpi::MarkerAction::ToFrequency:
      if (!host_.SetMarkerMHz(n, hz / 1e6))
        return scpi::Error{scpi::ErrorCode::DataOutOfRange, "the frequency is outside the span"};
      return std::nullopt;
  }
  return std::nullopt;
}

// As on a bench analyzer, a marker put in delta mode with no reference yet fixes one where it
// reads, so that it reads 0 until it moves. The host layer has one R for all four markers.
scpi::Refusal ScpiInstrument::SetMarkerMode(int number, scpi::MarkerMode mode) {
  if (mode == scpi::MarkerMode::Delta && !host_.View()->referenceFrom && !host_.MakeReference(number - 1))
    return Conflict(MarkerOff(number));
  // Stored only once a reference exists, so a refused change keeps the old mode.
  modes_[number - 1] = mode;
  return std::nullopt;
}

// R fixed where marker `reference` reads now, as Alt+D fixes it where the active marker reads.
scpi::Refusal ScpiInstrument::SetMarkerReference(int, int reference) {
  // The first marker number is unused because all markers share one R.
  if (!host_.MakeReference(reference - 1)) return Conflict(MarkerOff(reference));
  return std::nullopt;
}

scpi::Refusal ScpiInstrument::ReadMarker(int number, scpi::MarkerReading& reading) const {
  reading = scpi::MarkerReading{};
  const std::shared_ptr<const HostView> view = host_.View();
  reading.mode = modes_[number - 1];
  // The host layer counts from 0, so R taken from its marker 0 is reported as reference 1.
  if (view->referenceFrom) reading.reference = *view->referenceFrom + 1;
  for (const ShownMarker& marker : view->markers) {
    // A marker missing from the view's list matches nothing here, and the reading keeps its
    // initial state apart from mode and reference.
    if (marker.number != number - 1) continue;
    reading.on = true;
    if (reading.mode == scpi::MarkerMode::Position) {
      reading.hz = std::nearbyint(marker.reading.mhz * 1e6);
      reading.db = marker.reading.level.dbm;
    } else if (marker.deltaMHz && marker.deltaDb) {
      reading.hz = std::nearbyint(*marker.deltaMHz * 1e6);
      reading.db = *marker.deltaDb;
    } else {
      // Delta mode without both differences has no value to give, though the marker is on.
      reading.readable = false;
    }
  }
  return std::nullopt;
}

double ScpiInstrument::LevelOffset() const { return host_.levelOffset(); }

scpi::Refusal ScpiInstrument::SetLevelOffset(double db) {
  host_.SetLevelOffset(db);
  return std::nullopt;
}

// The host layer's writer writes it and tells how that went, as it does for F8.
scpi::Refusal ScpiInstrument::StoreTrace() {
  host_.Apply(HostCommand::CsvSnapshot);
  return std::nullopt;
}

scpi::Refusal ScpiInstrument::HardCopy(scpi::Ticket& ticket) {
  // Done once the next presented screen has been queued as a screenshot; requests made before then
  // share one ticket.
  ticket = hands_.QueueHardCopy();
  return std::nullopt;
}

}  // namespace dsa98
