// The sample read: a read start, a short wait, and ten bits clocked in, most significant first.
#include <cstdint>

#include "link/break_check.h"
#include "link/link.h"
#include "protocol/sample_bits.h"
#include "runtime/program_end.h"

namespace dsa98 {

int16_t ReadSample(const LinkContext& link) {
  int16_t sum = 0;
  for (const uint8_t lines : kReadStart) Put(link, lines);
  // A division by the constant 10 cannot overflow or divide by zero, so the plain int16 quotient
  // (truncating toward zero) is the program's.
  Delay(link, static_cast<int16_t>(link.delayCount / 10));
  // The ten bits, each with its accesses: the port looks at the break before every access and
  // stops before the one that finds it.
  SampleStatus status;
  if (link.ports.ReadSampleBits(status, link.stop) < kSampleBitAccesses) throw BreakSignal{};
  // The bits weigh 2^9 = 512, 256, ... 1, each half the one before: adding each bit to the sum so
  // far doubled gives the same sum as adding bit times weight. sum stays within 0..1023, so no
  // step can overflow and the plain int16 operations are those of the program. The bit is added
  // without a branch: the noise makes the low bits of a sample unpredictable.
  for (const uint8_t byte : status) sum = static_cast<int16_t>(sum * 2 + SampleBitOf(byte));
  return static_cast<int16_t>(sum * 4);
}

}  // namespace dsa98
