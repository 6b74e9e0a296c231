// The setup frame: a frame-start pulse, a wait, and ten bytes sent bit-serially.
#include <cstdint>

#include "console/checked_arith.h"
#include "console/console.h"
#include "control/program.h"
#include "link/link.h"
#include "link/ports.h"

namespace dsa98 {

namespace {

// The original looks at the break key before every step, so before every write.
inline void Put(Program& p, uint8_t lines) {
  p.console.CheckBreak();
  p.ports.WritePort(kDataPort, lines);
}

}  // namespace

void SendByte(Program& p, int16_t value) {
  // Only the low eight bits go out; a negative value sends the low byte of its two's complement.
  const int16_t bits = static_cast<int16_t>(value & 255);
  for (int16_t mask = 128; mask > 0; mask = Quot16(mask, 2)) {
    if ((bits & mask) != 0) {
      Put(p, LinesIdle);
      Put(p, LinesClockLow);
    } else {
      Put(p, LinesData);
      Put(p, LinesClockLowData);
    }
  }
  Put(p, LinesData);
}

void SendSetupFrame(Program& p) {
  Put(p, LinesFrameStart);
  Put(p, LinesData);
  Delay(p, Mul16(2, p.sweep.delayCount));
  // Each byte is read from the settings at the moment it is sent.
  const SweepSettings& s = p.sweep;
  SendByte(p, s.pllByteHigh);
  SendByte(p, s.pllByteMid);
  SendByte(p, s.pllByteLow);
  SendByte(p, 159);
  SendByte(p, s.stepMultiple);
  SendByte(p, s.stepCount);
  SendByte(p, 1);
  SendByte(p, s.attCs);
  SendByte(p, s.attUv);
  SendByte(p, Add16(Mul16(s.autoStep, 2), s.band));
  Put(p, LinesIdle);
}

}  // namespace dsa98
