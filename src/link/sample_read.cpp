// The sample read: a read start, a short wait, and ten bits clocked in, most significant first.
#include <atomic>
#include <cstdint>

#include "console/keyboard.h"
#include "console/console.h"
#include "console/conversions.h"
#include "control/program.h"
#include "link/link.h"
#include "link/ports.h"

namespace dsa98 {

namespace {

// The break check before a step: the flag itself is at hand, and only a set flag goes on to the
// console, which ends the program.
inline void CheckBreak(Program& p, const std::atomic<bool>& breakRequested) {
  if (breakRequested.load(std::memory_order_relaxed)) [[unlikely]]
    p.console.CheckBreak();
}

inline void Put(Program& p, Ports& ports, const std::atomic<bool>& breakRequested, uint8_t lines) {
  CheckBreak(p, breakRequested);
  ports.WritePort(kDataPort, lines);
}

}  // namespace

int16_t ReadSample(Program& p) {
  // 2 ^ 9 = 512, the weight of the first bit; the same every time, so taken once.
  static const int16_t kFirstWeight = RoundToInt16(PowerOf(2.0f, 9.0f));
  Ports& ports = p.ports;
  const std::atomic<bool>& breakRequested = p.console.keys().breakFlag();
  int16_t weight = kFirstWeight;
  int16_t sum = 0;
  Put(p, ports, breakRequested, LinesIdle);
  Put(p, ports, breakRequested, LinesClockLow);  // the falling clock edge with the data line low: the read start
  // A division by the constant 10 cannot overflow or divide by zero, so the plain int16 quotient
  // (truncating toward zero) is the program's.
  Delay(p, static_cast<int16_t>(p.sweep.delayCount / 10));
  while (weight > 0) {
    // The first 8 repeats the level of the read start, so the clock rises once before each bit.
    Put(p, ports, breakRequested, LinesClockLow);
    Put(p, ports, breakRequested, LinesIdle);
    CheckBreak(p, breakRequested);
    // sum stays within 0..1023 and weight halves toward zero: no step here can overflow, so the
    // plain int16 operations are those of the program. The bit is added without a branch: the
    // noise makes the low bits of a sample unpredictable.
    const int16_t bit = (ports.ReadPort(kStatusPort) & kSampleBit) == kSampleBit ? 1 : 0;
    sum = static_cast<int16_t>(sum + bit * weight);
    weight = static_cast<int16_t>(weight / 2);
  }
  return static_cast<int16_t>(sum * 4);
}

}  // namespace dsa98
