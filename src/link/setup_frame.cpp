// The setup frame: a frame-start pulse, a wait, and ten bytes sent bit-serially.
#include <cstddef>
#include <cstdint>

#include "link/break_check.h"
#include "link/link.h"
#include "model/sweep_settings.h"
#include "protocol/frame_layout.h"
#include "runtime/checked_arith.h"

namespace dsa98 {

namespace {

// The value that goes out at `position`, taken from the settings at the moment it is sent.
int16_t FrameValue(const SweepSettings& s, FrameByte position) {
  switch (position) {
    case PllHighByte: return s.pllByteHigh;
    case PllMidByte: return s.pllByteMid;
    case PllLowByte: return s.pllByteLow;
    case MarkerByte: return kFrameMarker;
    case StepMultipleByte: return s.stepMultiple;
    case StepCountByte: return s.stepCount;
    case OneByte: return kFrameOne;
    case AttCsByte: return s.attCs;
    case AttUvByte: return s.attUv;
    case BandByte: return Add16(Mul16(s.autoStep, 2), s.band);
  }
  return 0;
}

}  // namespace

void SendByte(const LinkContext& link, int16_t value) {
  // Only the low eight bits go out; a negative value sends the low byte of its two's complement.
  const int16_t bits = static_cast<int16_t>(value & 255);
  for (int16_t mask = 128; mask > 0; mask = Quot16(mask, 2)) {
    const BitWrites& writes = (bits & mask) != 0 ? kOneBitWrites : kZeroBitWrites;
    Put(link, writes.clockHigh);
    Put(link, writes.clockLow);
  }
  Put(link, kByteEnd);
}

void SendSetupFrame(const LinkContext& link, const SweepSettings& s) {
  for (const uint8_t lines : kFramePulse) Put(link, lines);
  Delay(link, Mul16(2, link.delayCount));
  for (std::size_t position = 0; position < kFrameLength; ++position)
    SendByte(link, FrameValue(s, static_cast<FrameByte>(position)));
  Put(link, kFrameEnd);
}

}  // namespace dsa98
