#include "platform/frontend/web/seat_front_end.h"

#include <algorithm>
#include <utility>

#include "console/clock.h"
#include "host/host_layer.h"

namespace dsa98 {
namespace {

// A pace is waited in slices, so that a termination signal (which wakes nobody) is seen soon.
constexpr std::chrono::milliseconds kPaceSlice{50};

}  // namespace

SeatFrontEnd::SeatFrontEnd(SeatBridge& seat, InputRouter& input, KeyScript script, Clock& clock, bool paced)
    : seat_(seat), input_(input), script_(std::move(script)), clock_(clock), paced_(paced && !clock.IsReal()) {
  input_.SetScreenshots([this] { ++screenshotsDue_; });
}

SeatFrontEnd::~SeatFrontEnd() { input_.SetScreenshots(nullptr); }

std::optional<ScriptLine> SeatFrontEnd::NextLine() {
  if (!script_.AtEnd()) return script_.NextLine();
  return seat_.NextLine();
}

void SeatFrontEnd::BeginTurn(Turn turn) {
  if (turn != Turn::KeyPoll) return;
  if (auto line = NextLine()) input_.Take(*line);
  pollShown_ = false;
}

// The sweep just drawn took this long on the simulated clock; the wall clock catches up with it
// unless a key is waiting or comes, or a line waits to be played.
void SeatFrontEnd::Pace() {
  const int64_t simulatedNs = clock_.Nanoseconds();
  if (turnSimulatedNs_ >= 0) {
    const auto due = turnWall_ + std::chrono::nanoseconds(simulatedNs - turnSimulatedNs_);
    KeyBuffer& keys = input_.keys();
    while (std::chrono::steady_clock::now() < due && keys.Empty() && !keys.stop().Requested() && !seat_.LineWaits())
      keys.WaitForKey(std::min(kPaceSlice, std::chrono::duration_cast<std::chrono::milliseconds>(
                                               due - std::chrono::steady_clock::now()) + std::chrono::milliseconds(1)));
  }
  turnWall_ = std::chrono::steady_clock::now();
  turnSimulatedNs_ = clock_.Nanoseconds();
}

void SeatFrontEnd::AwaitKeys(Turn turn) {
  if (auto line = NextLine()) {
    input_.Take(*line);
    // The line's Enter, which the help never takes.
    if (turn == Turn::Prompt) input_.keys().Push(Key::Editing(Key::Kind::Enter));
    return;
  }
  // Nothing to play: the wait is the keyboard holder's, the screen of it shown to the seat.
  seat_.AwaitKeys(turn);
}

// The key poll's screen is the sweep just drawn: the seat is shown it at once, and the pace
// follows before the poll reads the keys, so that a key typed while it waits is read at once.
void SeatFrontEnd::Present(const Screen& screen) {
  for (; screenshotsDue_ > 0; --screenshotsDue_)
    if (HostLayer* host = input_.host()) host->QueueScreenshots(screen);
  seat_.Present(screen);
  if (pollShown_ || !paced_) return;
  pollShown_ = true;
  // The handover's wait publishes the screen it kept (and waits a moment, part of the pace).
  seat_.AwaitKeys(Turn::KeyPoll);
  Pace();
}

}  // namespace dsa98
