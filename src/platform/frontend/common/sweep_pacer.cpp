#include "platform/frontend/common/sweep_pacer.h"

namespace dsa98 {

SweepPacer::SweepPacer(Operator& frontEnd, KeyBuffer& keys, Clock& clock, std::optional<double> sweepsPerSecond)
    : frontEnd_(frontEnd), keys_(keys), clock_(clock), sweepsPerSecond_(sweepsPerSecond) {}

void SweepPacer::BeginTurn(Turn turn) {
  if (turn == Turn::KeyPoll) pollShown_ = false;
  frontEnd_.BeginTurn(turn);
}

void SweepPacer::Present(const Screen& screen) {
  frontEnd_.Present(screen);
  if (pollShown_) return;
  pollShown_ = true;
  Pace();
}

// From one key poll to the next: the time of the sweep between them on the analyzer's clock (the
// prompts and the pause in between take the operator's time, which the wall clock has already).
void SweepPacer::Pace() {
  const int64_t analyzerNs = clock_.Nanoseconds();
  if (lastPollWall_) {
    const auto interval = sweepsPerSecond_ ? std::chrono::duration<double>(1.0 / *sweepsPerSecond_)
                                           : std::chrono::duration<double>((analyzerNs - lastPollNs_) * 1e-9);
    const WallClock::time_point due = *lastPollWall_ + std::chrono::duration_cast<WallClock::duration>(interval);
    // The front end's wait shows the screen and sleeps a slice, or less when a key comes.
    while (WallClock::now() < due && keys_.Empty() && !keys_.stop().Requested()) frontEnd_.AwaitKeys(Turn::KeyPoll);
  }
  lastPollWall_ = WallClock::now();
  lastPollNs_ = clock_.Nanoseconds();
}

}  // namespace dsa98
