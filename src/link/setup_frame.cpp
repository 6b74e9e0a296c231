// The setup frame: a frame-start pulse, a wait, and ten bytes sent bit-serially.
#include <cstdint>

#include "link/break_check.h"
#include "link/link.h"
#include "model/sweep_settings.h"
#include "runtime/checked_arith.h"

namespace dsa98 {

void SendByte(const LinkContext& link, int16_t value) {
  // Only the low eight bits go out; a negative value sends the low byte of its two's complement.
  const int16_t bits = static_cast<int16_t>(value & 255);
  for (int16_t mask = 128; mask > 0; mask = Quot16(mask, 2)) {
    if ((bits & mask) != 0) {
      Put(link, LinesIdle);
      Put(link, LinesClockLow);
    } else {
      Put(link, LinesData);
      Put(link, LinesClockLowData);
    }
  }
  Put(link, LinesData);
}

void SendSetupFrame(const LinkContext& link, const SweepSettings& s) {
  Put(link, LinesFrameStart);
  Put(link, LinesData);
  Delay(link, Mul16(2, link.delayCount));
  SendByte(link, s.pllByteHigh);
  SendByte(link, s.pllByteMid);
  SendByte(link, s.pllByteLow);
  SendByte(link, 159);
  SendByte(link, s.stepMultiple);
  SendByte(link, s.stepCount);
  SendByte(link, 1);
  SendByte(link, s.attCs);
  SendByte(link, s.attUv);
  SendByte(link, Add16(Mul16(s.autoStep, 2), s.band));
  Put(link, LinesIdle);
}

}  // namespace dsa98
