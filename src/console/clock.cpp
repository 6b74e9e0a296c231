#include "console/clock.h"

namespace dsa98 {

void Clock::RunPasses(int32_t n, const std::atomic<bool>& breakRequested) {
  for (int32_t k = 0; k < n; ++k) {
    if (breakRequested.load(std::memory_order_relaxed)) return;
    Pass();
  }
}

}  // namespace dsa98
