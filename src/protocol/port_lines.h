// The two I/O ports of the printer interface that the RF unit hangs on, and the lines on them.
#pragma once

#include <cstdint>

namespace dsa98 {

using PortAddress = uint16_t;  // the PC-98 has 16-bit I/O port addresses

// The only ports the program uses.
enum IoPort : PortAddress {
  DataPort = 0x40,    // written: the lines to the RF unit
  StatusPort = 0x42,  // read: the sample line
};

// Every byte written to the data port is 8 + 4F + 2C + D (frame, clock and data lines). The data
// line is inverted on the wire: D = 0 sends a 1 bit.
enum LineBit : uint8_t {
  LineData = 1,
  LineClock = 2,
  LineFrame = 4,
  LineAlways = 8,
};

// The three lines that change; LineAlways is 1 in every write.
inline constexpr uint8_t kChangingLines = LineData | LineClock | LineFrame;

// The five values the program writes, and nothing else.
enum LineState : uint8_t {
  LinesClockLow = 8,      // C=0 D=0: a 1 bit's second write, read start, a received bit's first half
  LinesClockLowData = 9,  // C=0 D=1: a 0 bit's second write
  LinesIdle = 10,         // C=1 D=0: rest, a 1 bit's first write, a received bit's second half
  LinesData = 11,         // C=1 D=1: a 0 bit's first write, after every byte, end of the pulse
  LinesFrameStart = 15,   // F=1 C=1 D=1: the frame-start pulse
};

// Whether a byte written is one of the five.
constexpr bool IsLineState(unsigned value) {
  return value == LinesClockLow || value == LinesClockLowData || value == LinesIdle || value == LinesData ||
         value == LinesFrameStart;
}

// The bit of the status port that carries the sample line.
enum StatusBit : uint8_t {
  SampleBit = 4,
};

// The bit a status byte carries: 1 when its sample bit is set, whatever its other bits.
constexpr int SampleBitOf(uint8_t status) { return (status & SampleBit) == SampleBit ? 1 : 0; }
// The status byte that carries the bit `bit` (0 or 1) and nothing else.
constexpr uint8_t StatusOf(int bit) { return static_cast<uint8_t>(bit * SampleBit); }

}  // namespace dsa98
