/*
 * Turns the newest sweep and the host layer's view into the text of the data API. StateJson and
 * SweepJson build one JSON object each from shared helpers: Settings for the analyzer's settings,
 * Reading for a marker or the peak, Levels for a trace. Numbers pass through Shortest or Fixed
 * first, because a double is printed with all the digits it needs. Sweep and view may each be
 * null, and each result ends with a newline.
 */
#include "platform/frontend/web/seat_json.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace dsa98 {
namespace {

using nlohmann::json;

// The single's shortest decimal, as a double: 0.025f is 0.025, not 0.02500000037252903.
double Shortest(float value) {
  char buffer[32];
  // The float overload writes the fewest digits that read back as the same single; converting to
  // double first would bring the long tail into the text.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shown = value;
  if (error == std::errc()) std::from_chars(buffer, end, shown);
  return shown;
}

// Rounded to the CSV's decimals, the same way (its text read back).
json Fixed(double value, int decimals) {
  // JSON has no NaN or infinity, so such a value is sent as null.
  if (!std::isfinite(value)) return nullptr;
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  double shown = value;
  // With three decimals 433.92049 becomes the text "433.920" and then the double 433.92, so
  // trailing zeros are not sent. A value too long for the buffer stays unrounded.
  if (error == std::errc()) std::from_chars(buffer, end, shown);
  return shown;
}

const char* PlaceName(ScalePlace place) {
  switch (place) {
    case ScalePlace::On: return "on";
    case ScalePlace::Above: return "above";
    case ScalePlace::Below: return "below";
  }
  return "on";
}

// The one shape for the peak, the active marker and the entries of the marker list; null without a
// reading.
json Reading(const std::optional<MarkerReading>& reading) {
  if (!reading) return nullptr;
  return {{"column", reading->column},
          {"frequencyMHz", Fixed(reading->mhz, 3)},
          {"levelDb", Fixed(reading->level.dbm, 2)},
          {"scale", PlaceName(reading->level.place)}};
}

// The marker that the keys and the mouse move, if it is on.
std::optional<MarkerReading> ActiveMarker(const HostView& view) {
  // The reference has no number, so it is passed over here even when it is active.
  for (const ShownMarker& m : view.markers)
    if (m.number && m.active) return m.reading;
  return std::nullopt;
}

// M1..M4 that are on and the reference R, each with its delta to R.
json Markers(const HostView& view) {
  json out = json::array();
  for (const ShownMarker& m : view.markers) {
    json marker = Reading(m.reading);
    marker["name"] = m.number ? MarkerName(*m.number) : std::string(kReferenceName);
    marker["active"] = m.active;
    // Needs both differences; otherwise the member is left out, not set to null.
    if (m.deltaMHz && m.deltaDb) marker["delta"] = {{"frequencyMHz", Fixed(*m.deltaMHz, 3)}, {"levelDb", Fixed(*m.deltaDb, 2)}};
    out.push_back(std::move(marker));
  }
  return out;
}

const char* ModeName(SweepMode mode) {
  switch (mode) {
    case SweepMode::Batch: return "batch";
    case SweepMode::Sequential: return "sequential";
    case SweepMode::None: return "none";
  }
  return "none";
}

json Settings(const SweepSettings& s) {
  return {{"centerMHz", Shortest(s.centerMHz)},       {"spanMHz", Shortest(s.spanMHz)},
          {"spanRequestMHz", Shortest(s.spanRequestMHz)}, {"stepMHz", Shortest(s.stepMHz)},
          {"stepCount", s.stepCount},                 {"stepMultiple", s.stepMultiple},
          {"startMHz", Shortest(s.startMHz)},         {"stopMHz", Shortest(s.stopMHz)},
          {"band", s.band},                           {"mode", ModeName(s.sweepMode)},
          {"attCs", s.attCs},                         {"attUv", s.attUv},
          {"bias", s.bias}};
}

// A level that is not finite becomes null in its place, so index i remains column i.
json Levels(const LevelTrace& levels) {
  json out = json::array();
  for (double db : levels) out.push_back(Fixed(db, 2));
  return out;
}

}  // namespace

// Without a sweep the count is 0 and the settings are null; without a view the peak and marker are
// null, the marker list is empty and the four traces read false.
std::string StateJson(const SeatSweep* sweep, const HostView* view, const SeatStatus& status) {
  json state;
  state["sweeps"] = sweep ? sweep->number : 0;
  state["settings"] = sweep ? Settings(sweep->record.sweep) : json(nullptr);
  state["peak"] = view ? Reading(view->peak) : json(nullptr);
  state["marker"] = view ? Reading(ActiveMarker(*view)) : json(nullptr);
  state["markers"] = view ? Markers(*view) : json::array();
  state["traces"] = {{"maxHold", view && view->maxHoldOn},
                     {"minHold", view && view->minHoldOn},
                     {"average", view && view->averageOn},
                     {"reference", view && view->referenceOn}};
  // Present only while averaging is shown, so a reader must expect it to be missing.
  if (view && view->averageOn) state["averaged"] = {{"sweeps", view->averaged}, {"of", view->averageCount}};
  state["keyboard"] = status.keyboard.empty() ? json(nullptr) : json(status.keyboard);
  state["viewers"] = status.viewers;
  // Tests whether a status is set, not its value: a run that ended with 0 gives {"status":0}, one
  // still going gives null.
  state["ended"] = status.ended ? json{{"status", *status.ended}} : json(nullptr);
  return state.dump() + "\n";
}

std::string SweepJson(const SeatSweep* sweep, const HostView* view) {
  if (!sweep) return "null\n";
  const SweepRecord& r = sweep->record;
  json out;
  out["sweep"] = sweep->number;
  out["settings"] = Settings(r.sweep);
  json mhz = json::array(), trace = json::array();
  // One pass fills both arrays, so the same index in each is the same column. The trace holds the
  // record's own values, not levels in dB.
  for (int i = 0; i < kColumns; ++i) {
    mhz.push_back(Fixed(ColumnMHz(r, i), 3));
    trace.push_back(r.trace[i]);
  }
  out["frequencyMHz"] = std::move(mhz);
  out["trace"] = std::move(trace);
  // In dBm at the input, with the host layer's calibration, as its traces and its CSV.
  out["levelDb"] = Levels(LevelsOf(LevelModelOf(r, view ? view->levels.calibration() : LevelCalibration{}), r));
  // The host layer's traces while they are shown, of the sweep the view has seen last.
  if (view && view->sweeps == sweep->number) {
    // The view is fetched apart from the sweep and may already have seen number 12 when this is
    // 11. Its traces are then left out, as they would not belong to this sweep. A trace that is
    // switched on but has no data yet is left out too.
    if (view->maxHoldOn && view->maxHold) out["maxHoldDb"] = Levels(*view->maxHold);
    if (view->minHoldOn && view->minHold) out["minHoldDb"] = Levels(*view->minHold);
    if (view->averageOn && view->average) out["averageDb"] = Levels(*view->average);
    if (view->referenceOn && view->reference) out["referenceDb"] = Levels(*view->reference);
  }
  return out.dump() + "\n";
}

}  // namespace dsa98
