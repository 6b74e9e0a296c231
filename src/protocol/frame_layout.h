// The setup frame on the wire: ten bytes after a frame-start pulse, each sent bit-serially, most
// significant bit first, on the data and clock lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/port_lines.h"

namespace dsa98 {

inline constexpr std::size_t kFrameLength = 10;
using FrameBytes = std::array<uint8_t, kFrameLength>;

// Where each byte stands in the frame, in the order sent.
enum FrameByte : std::size_t {
  PllHighByte,       // bits 16-23 of the 24-bit PLL start word, in 25 kHz channels
  PllMidByte,        // bits 8-15
  PllLowByte,        // bits 0-7
  MarkerByte,        // kFrameMarker
  StepMultipleByte,  // the PLL step in 25 kHz channels
  StepCountByte,     // the low 8 bits of the number of steps
  OneByte,           // kFrameOne
  AttCsByte,         // the attenuators
  AttUvByte,
  BandByte,          // autoStep x 2 + band: 2 in band 0, 3 in band 1 (autoStep is always 1)
};

// The two bytes that are the same in every frame.
inline constexpr uint8_t kFrameMarker = 0x9F;
inline constexpr uint8_t kFrameOne = 1;

constexpr uint32_t PllStartWordOf(const FrameBytes& b) {
  return (uint32_t{b[PllHighByte]} << 16) | (uint32_t{b[PllMidByte]} << 8) | b[PllLowByte];
}
// The band byte of band 0 and of band 1.
inline constexpr std::array<uint8_t, 2> kBandBytes = {2, 3};
constexpr bool IsBandByte(uint8_t bandByte) { return bandByte == kBandBytes[0] || bandByte == kBandBytes[1]; }
constexpr int BandOf(uint8_t bandByte) { return bandByte & 1; }
static_assert(BandOf(kBandBytes[0]) == 0 && BandOf(kBandBytes[1]) == 1);
// The constant bytes are the program's, and the band byte is one it sends.
constexpr bool HasFrameConstants(const FrameBytes& b) {
  return b[MarkerByte] == kFrameMarker && b[OneByte] == kFrameOne && IsBandByte(b[BandByte]);
}

// The frame on the lines. The pulse raises the frame line for exactly one write; after a wait
// come the ten bytes, and the frame ends with the lines at rest.
inline constexpr std::array<uint8_t, 2> kFramePulse = {LinesFrameStart, LinesData};
inline constexpr uint8_t kFrameEnd = LinesIdle;

// A bit is two writes: the clock high with the data line at the bit's level, inverted (D = 0 is a
// 1 bit), then the clock falls with the data line held; the unit takes the bit at that edge.
// After the eighth bit one write raises the clock again with the data line high.
struct BitWrites {
  uint8_t clockHigh;
  uint8_t clockLow;
};
inline constexpr BitWrites kOneBitWrites = {LinesIdle, LinesClockLow};
inline constexpr BitWrites kZeroBitWrites = {LinesData, LinesClockLowData};
inline constexpr uint8_t kByteEnd = LinesData;
inline constexpr int kBitsPerByte = 8;

// The level of the data line at a falling clock edge is the bit, inverted.
constexpr unsigned FrameBitOf(uint8_t lines) { return (lines & LineData) ? 0u : 1u; }

}  // namespace dsa98
