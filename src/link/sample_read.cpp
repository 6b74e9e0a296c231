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
  // 2 ^ 9 = 512, the weight of the first bit; the same every time, so taken once.
  static const int16_t kFirstWeight = RoundToInt16(PowerOf(2.0f, 9.0f));
  int16_t weight = kFirstWeight;
  int16_t sum = 0;
  Put(p, LinesIdle);
  Put(p, LinesClockLow);  // the falling clock edge with the data line low: the read start
  Delay(p, Quot16(p.sweep.delayCount, 10));
  while (weight > 0) {
    // The first 8 repeats the level of the read start, so the clock rises once before each bit.
    Put(p, LinesClockLow);
    Put(p, LinesIdle);
    p.console.CheckBreak();
    // sum stays within 0..1023 and weight halves toward zero: no step here can overflow, so the
    // plain int16 operations are those of the program.
    if ((p.ports.ReadPort(kStatusPort) & kSampleBit) == kSampleBit) sum = static_cast<int16_t>(sum + weight);
    weight = static_cast<int16_t>(weight / 2);
  }
  return static_cast<int16_t>(sum * 4);
}

}  // namespace dsa98
