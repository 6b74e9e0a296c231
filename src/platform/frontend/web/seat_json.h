// The data API's JSON: the analyzer's state and a sweep, made from what the seam hands over.
//
// Frequencies are in MHz with the CSV's three decimals, levels in dB on the scale with its two,
// so that a script reads the same numbers from /api/sweep as from /api/sweep.csv. The analyzer's
// own settings (single precision) are given as the shortest decimal that is that single.
#pragma once

#include <optional>
#include <string>

#include "host/host_view.h"
#include "platform/frontend/web/remote_seat.h"

namespace dsa98 {

struct SeatStatus {
  std::string keyboard;       // who holds the keyboard ("127.0.0.1:50312"), or empty
  int viewers = 0;
  std::optional<int> ended;   // the run's exit status once it has ended
};

// GET /api/state.
std::string StateJson(const SeatSweep* sweep, const HostView* view, const SeatStatus& status);
// GET /api/sweep, and each message of /api/stream. "null" before the first sweep.
std::string SweepJson(const SeatSweep* sweep, const HostView* view);

}  // namespace dsa98
