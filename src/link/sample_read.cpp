// The sample read: a read start, a short wait, and ten bits clocked in, most significant first.
#include <cstdint>

#include "link/break_check.h"
#include "link/link.h"
#include "runtime/conversions.h"
#include "runtime/program_end.h"

namespace dsa98 {

namespace {

// 2 ^ 9 = 512, the weight of the first bit.
const int16_t kFirstWeight = RoundToInt16(PowerOf(2.0f, 9.0f));

}  // namespace

int16_t ReadSample(const LinkContext& link) {
  int16_t weight = kFirstWeight;
  int16_t sum = 0;
  Put(link, LinesIdle);
  Put(link, LinesClockLow);  // the falling clock edge with the data line low: the read start
  // A division by the constant 10 cannot overflow or divide by zero, so the plain int16 quotient
  // (truncating toward zero) is the program's.
  Delay(link, static_cast<int16_t>(link.delayCount / 10));
  // The ten bits: 8, 10 and a status read each, the first 8 repeating the level of the read
  // start, so the clock rises once before each bit. The port looks at the break before every
  // access and stops before the one that finds it.
  SampleStatus status;
  if (link.ports.ReadSampleBits(status, link.breakRequested) < kSampleBitAccesses) throw BreakSignal{};
  for (const uint8_t byte : status) {
    // sum stays within 0..1023 and weight halves toward zero: no step here can overflow, so the
    // plain int16 operations are those of the program. The bit is added without a branch: the
    // noise makes the low bits of a sample unpredictable.
    const int16_t bit = (byte & kSampleBit) == kSampleBit ? 1 : 0;
    sum = static_cast<int16_t>(sum + bit * weight);
    weight = static_cast<int16_t>(weight / 2);
  }
  return static_cast<int16_t>(sum * 4);
}

}  // namespace dsa98
