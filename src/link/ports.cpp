#include "link/ports.h"

namespace dsa98 {

int Ports::ReadSampleBits(SampleStatus& status, const std::atomic<bool>& breakRequested) {
  int done = 0;
  auto breakFound = [&] { return breakRequested.load(std::memory_order_relaxed); };
  for (uint8_t& byte : status) {
    if (breakFound()) return done;
    WritePort(kDataPort, LinesClockLow);
    if (breakFound()) return done + 1;
    WritePort(kDataPort, LinesIdle);
    if (breakFound()) return done + 2;
    byte = ReadPort(kStatusPort);
    done += 3;
  }
  return done;
}

}  // namespace dsa98
