/*
 * Collects two numbers key by key and turns them into centre and span texts, with a line telling
 * what the analyzer will make of them. Take gathers characters until Enter, keeps the first
 * number, and hands both to PlanEntry or PlanStartStop after the second. PlanStartStop converts
 * its pair and leaves the remaining checks to PlanEntry. Open must come first, since a closed
 * entry answers Cancelled to any key.
 */
#include "host/strip_entry.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "model/planning.h"
#include "model/sweep_settings.h"
#include "runtime/number_scan.h"

namespace dsa98 {

namespace {

constexpr std::size_t kLongestEntry = 24;

// The number as the operator would type it: to the Hz, without trailing zeros.
std::string Typed(double mhz) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", std::round(mhz * 1e6) / 1e6);
  // The decimal point stops the stripping of zeros: 435.000000 becomes "435." and then "435", and
  // 12.500000 becomes "12.5".
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  // A tiny negative value such as -0.0000001 rounds to negative zero and ends up here as "-0".
  if (out == "-0") out = "0";
  return out;
}

std::string Mhz(double mhz, const char* format = "%.3f") {
  char text[64];
  std::snprintf(text, sizeof text, format, mhz);
  return text;
}

std::optional<double> Number(const std::string& typed) {
  const NumberScan scan = ScanNumber(Text(typed));
  // The limit keeps a number within float's range, since PlanEntry casts to float.
  if (!scan.wholeText || !std::isfinite(scan.value) || std::fabs(scan.value) > std::numeric_limits<float>::max())
    return std::nullopt;
  return scan.value;
}

}  // namespace

EntryPlan PlanEntry(double centerMHz, double spanMHz) {
  // Written as a negation so that a NaN span is refused too.
  if (!(spanMHz >= 0)) return {std::nullopt, "the analyzer turns a span below 0 away"};
  const auto center = static_cast<float>(centerMHz);
  if (!CenterCanBeEntered(center)) return {std::nullopt, "the analyzer cannot plan a centre of " + Typed(centerMHz) + " MHz"};
  const TypedEntry typed{Typed(centerMHz), Typed(spanMHz)};
  // What the analyzer makes of the texts it is given.
  SweepSettings s{};
  // Parsed back from the texts, so the plan rests on the rounded digits that will be typed, not on
  // the arguments.
  s.centerMHz = static_cast<float>(std::stod(typed.center));
  s.spanRequestMHz = static_cast<float>(std::stod(typed.span));
  // Kept from before the planning, so that an arrow is told only where a value changed.
  const float asked = s.spanRequestMHz, askedCenter = s.centerMHz;
  ChooseBand(s);
  PlanNextSweep(s);
  std::string told = "centre " + typed.center;
  if (s.centerMHz != askedCenter) told += " -> " + Mhz(s.centerMHz);
  told += " MHz, span " + typed.span;
  if (s.spanMHz != asked) told += " -> " + Mhz(s.spanMHz, "%g");
  told += " MHz: " + Mhz(s.startMHz) + " to " + Mhz(s.stopMHz) + " MHz";
  return {typed, told};
}

EntryPlan PlanStartStop(double startMHz, double stopMHz) {
  if (stopMHz < startMHz) return {std::nullopt, "the stop lies below the start"};
  // 430 to 440 gives centre 435 and span 10; equal ends give span 0.
  EntryPlan plan = PlanEntry((startMHz + stopMHz) / 2, stopMHz - startMHz);
  if (plan.typed) plan.told = "start " + Typed(startMHz) + ", stop " + Typed(stopMHz) + ": " + plan.told;
  return plan;
}

void StripEntry::Open(Mode mode) {
  open_ = true;
  mode_ = mode;
  second_ = false;
  first_ = 0;
  typed_.clear();
}

StripEntry::Outcome StripEntry::Take(const Key& key) {
  using Kind = Outcome::Kind;
  if (!open_) return {Kind::Cancelled, {}};
  switch (key.kind) {
    case Key::Kind::Character: {
      // A character of several bytes becomes '\0', which matches nothing below and is ignored.
      const char c = key.bytes.size() == 1 ? key.bytes[0] : '\0';
      if (typed_.empty() && !second_ && (c == 'c' || c == 'C' || c == 's' || c == 'S')) {
        Open(c == 'c' || c == 'C' ? Mode::CenterSpan : Mode::StartStop);
      } else if (((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E') &&
                 typed_.size() < kLongestEntry) {
        typed_ += c;
      }
      return {};
    }
    case Key::Kind::Backspace:
      if (!typed_.empty()) typed_.pop_back();
      return {};
    case Key::Kind::Enter: break;
    default: return {};
  }
  if (typed_.empty()) {
    open_ = false;
    return {Kind::Cancelled, {}};
  }
  const std::optional<double> value = Number(typed_);
  // Cleared before the check, so a refused number starts afresh at the same prompt.
  typed_.clear();
  if (!value) return {Kind::Refused, {std::nullopt, "not a number: type it again"}};
  if (!second_) {
    first_ = *value;
    second_ = true;
    return {};
  }
  const EntryPlan plan = mode_ == Mode::StartStop ? PlanStartStop(first_, *value) : PlanEntry(first_, *value);
  if (!plan.typed) {
    // The two numbers are refused as a pair, so typing goes back to the first prompt with the mode
    // kept.
    second_ = false;
    return {Kind::Refused, plan};
  }
  open_ = false;
  return {Kind::Done, plan};
}

std::string StripEntry::Line() const {
  std::string line;
  if (mode_ == Mode::StartStop) line = second_ ? "Stop MHz? " : "Start MHz? ";
  else line = second_ ? "Span MHz? " : "Centre MHz? ";
  line += typed_ + "_";
  const char* hint = mode_ == Mode::StartStop ? "(c: centre and span; Enter alone: cancel)"
                                              : "(s: start and stop; Enter alone: cancel)";
  // The hint shows only while c or s would still switch the mode.
  if (!second_ && typed_.empty()) line += "   " + std::string(hint);
  return line;
}

}  // namespace dsa98
