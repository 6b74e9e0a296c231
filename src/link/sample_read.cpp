// The sample read: a read start, a short wait, and ten bits clocked in, most significant first.
#include <cstdint>

#include "console/checked_arith.h"
#include "console/console.h"
#include "console/conversions.h"
#include "control/program.h"
#include "link/link.h"
#include "link/ports.h"

namespace dsa98 {

namespace {

inline void Put(Program& p, uint8_t lines) {
  p.console.CheckBreak();
  p.ports.WritePort(kDataPort, lines);
}

}  // namespace

int16_t ReadSample(Program& p) {
  int16_t weight = RoundToInt16(PowerOf(2.0f, 9.0f));
  int16_t sum = 0;
  Put(p, LinesIdle);
  Put(p, LinesClockLow);  // the falling clock edge with the data line low: the read start
  Delay(p, Quot16(p.sweep.delayCount, 10));
  while (weight > 0) {
    // The first 8 repeats the level of the read start, so the clock rises once before each bit.
    Put(p, LinesClockLow);
    Put(p, LinesIdle);
    p.console.CheckBreak();
    if ((p.ports.ReadPort(kStatusPort) & kSampleBit) == kSampleBit) sum = Add16(sum, weight);
    weight = Quot16(weight, 2);
  }
  return Mul16(sum, 4);
}

}  // namespace dsa98
