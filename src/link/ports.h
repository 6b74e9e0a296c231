// The two I/O ports of the printer interface that the RF unit hangs on, and the lines on them.
#pragma once

#include <cstdint>

namespace dsa98 {

using PortAddress = uint16_t;  // the PC-98 has 16-bit I/O port addresses

inline constexpr PortAddress kDataPort = 0x40;    // written: the lines to the RF unit
inline constexpr PortAddress kStatusPort = 0x42;  // read: bit 2 is the sample line
inline constexpr uint8_t kSampleBit = 0x04;

// Every byte written to the data port is 8 + 4F + 2C + D (frame, clock and data lines). The data
// line is inverted on the wire: D = 0 sends a 1 bit.
inline constexpr uint8_t kLineData = 1;
inline constexpr uint8_t kLineClock = 2;
inline constexpr uint8_t kLineFrame = 4;
inline constexpr uint8_t kLineAlways = 8;

// The five values the program writes, and nothing else.
enum LineState : uint8_t {
  LinesClockLow = 8,      // C=0 D=0: a 1 bit's second write, read start, a received bit's first half
  LinesClockLowData = 9,  // C=0 D=1: a 0 bit's second write
  LinesIdle = 10,         // C=1 D=0: rest, a 1 bit's first write, a received bit's second half
  LinesData = 11,         // C=1 D=1: a 0 bit's first write, after every byte, end of the pulse
  LinesFrameStart = 15,   // F=1 C=1 D=1: the frame-start pulse
};

class Ports {
 public:
  virtual ~Ports() = default;
  virtual void WritePort(PortAddress port, uint8_t value) = 0;
  virtual uint8_t ReadPort(PortAddress port) = 0;
};

}  // namespace dsa98
