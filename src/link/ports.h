// The two I/O ports of the printer interface that the RF unit hangs on, and the lines on them.
#pragma once

#include <array>
#include <atomic>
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

// The status bytes of the ten bit reads of a sample, in the order read (most significant bit
// first).
using SampleStatus = std::array<uint8_t, 10>;
// The accesses of those ten bits: write 8, write 10, read the status port, ten times.
inline constexpr int kSampleBitAccesses = 30;

class Ports {
 public:
  virtual ~Ports() = default;
  virtual void WritePort(PortAddress port, uint8_t value) = 0;
  virtual uint8_t ReadPort(PortAddress port) = 0;

  // The ten bits of a sample read as one transaction: ten times write 8, write 10 and read the
  // status port into `status`, each access after its own look at the break flag. Returns the
  // number of accesses made: kSampleBitAccesses, or fewer when the break stopped it before one.
  //
  // This default makes the accesses one by one through WritePort and ReadPort, so every backend
  // and decorator that keeps it sees each of them (a real port, the port log, the VCD). A backend
  // that can answer at once overrides it with the same effect (the simulated unit).
  //
  // The transaction starts after the read start and the wait that follows it: those stay with
  // the sample read, so the wait lies between the read start and the first bit as it always did
  // (real time on the real clock), and the transaction needs no call back into the link.
  virtual int ReadSampleBits(SampleStatus& status, const std::atomic<bool>& breakRequested);
};

}  // namespace dsa98
