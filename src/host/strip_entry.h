// The host key's entry of the frequencies, on the readout: start and stop in MHz (or, after a "c",
// centre and span), checked here as the analyzer would check them and then handed to the
// analyzer's own parameter entry as the centre and span it is to be typed (see EntryTyping). What
// the analyzer makes of them (its 25 kHz grid, its span classes) is told beforehand.
#pragma once

#include <optional>
#include <string>

#include "console/keyboard.h"

namespace dsa98 {

// A centre and a span as texts to be typed at the analyzer's prompts.
struct TypedEntry {
  std::string center, span;
  friend bool operator==(const TypedEntry&, const TypedEntry&) = default;
};

// What the analyzer does with a centre and a span ("centre 435 MHz, span 10 -> 12.5 MHz: 428.750
// to 441.250 MHz"); no texts to type when it would turn them away (`told` says why).
struct EntryPlan {
  std::optional<TypedEntry> typed;
  std::string told;  // what it makes of them, or why they are refused
};
EntryPlan PlanEntry(double centerMHz, double spanMHz);
// The same from a start and a stop.
EntryPlan PlanStartStop(double startMHz, double stopMHz);

class StripEntry {
 public:
  enum class Mode { StartStop, CenterSpan };

  void Open(Mode mode);
  void Close() { open_ = false; }
  bool open() const { return open_; }

  // What a key did while the entry is open.
  struct Outcome {
    enum class Kind { Typing, Cancelled, Refused, Done } kind = Kind::Typing;
    EntryPlan plan;  // Done: what to type; Refused: why
  };
  Outcome Take(const Key& key);
  // The prompt and what is typed: "Start MHz? 430_".
  std::string Line() const;

 private:
  bool open_ = false;
  Mode mode_ = Mode::StartStop;
  bool second_ = false;  // the stop (or span) is being typed
  double first_ = 0;
  std::string typed_;
};

}  // namespace dsa98
