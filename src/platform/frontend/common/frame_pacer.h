// The pace of a live front end's frames: at most one a frame interval, on whichever thread draws.
#pragma once

#include <chrono>

#include "console/operator.h"

namespace dsa98 {

class FramePacer {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // Whether a frame interval has passed since the last frame.
  bool Due(Time now) const { return now - last_ >= kFrameInterval; }
  // When the next frame may come.
  Time NextDue() const { return last_ + kFrameInterval; }
  void Shown(Time now) { last_ = now; }

 private:
  Time last_{};
};

}  // namespace dsa98
