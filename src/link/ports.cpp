#include "link/ports.h"

namespace dsa98 {

int Ports::ReadSampleBits(SampleStatus& status, const StopFlag& stop) {
  int done = 0;
  for (uint8_t& byte : status) {
    // Unrolled, each access is a call with its own constants; rolled, a sample read over a port
    // that does nothing took half as long again (link_bench's BM_SampleWithDelayNoUnit: 90 ns
    // against 60).
#pragma GCC unroll 3
    for (const PortAccess& access : kBitAccesses) {
      if (stop.Requested()) return done;
      if (access.kind == AccessKind::Write) {
        WritePort(access.port, access.value);
      } else {
        byte = ReadPort(access.port);
      }
      ++done;
    }
  }
  return done;
}

}  // namespace dsa98
