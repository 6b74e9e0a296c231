// The sample read on the wire: a read start, a wait, and ten bits clocked in, most significant
// first, each a rising clock edge that presents it and a read of the status port that takes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/port_lines.h"

namespace dsa98 {

inline constexpr int kSampleBits = 10;

// The falling clock edge with the data line low, outside a frame: the read start.
inline constexpr std::array<uint8_t, 2> kReadStart = {LinesIdle, LinesClockLow};

enum class AccessKind : uint8_t { Write, Read };

struct PortAccess {
  AccessKind kind;
  PortAddress port;
  uint8_t value;  // the value written; 0 for a read
};

// The accesses of one bit, the same for each of the ten: the clock falls (for the first bit it
// repeats the level of the read start), rises and presents the bit, and the status port is read.
inline constexpr std::array<PortAccess, 3> kBitAccesses = {{
    {AccessKind::Write, DataPort, LinesClockLow},
    {AccessKind::Write, DataPort, LinesIdle},
    {AccessKind::Read, StatusPort, 0},
}};
inline constexpr int kAccessesPerBit = static_cast<int>(kBitAccesses.size());
inline constexpr int kSampleBitAccesses = kSampleBits * kAccessesPerBit;

// Access k (0 to kSampleBitAccesses - 1) of the ten bits, and the bit it belongs to (0 is the
// most significant, read first).
constexpr const PortAccess& SampleBitAccess(int k) { return kBitAccesses[static_cast<std::size_t>(k % kAccessesPerBit)]; }
constexpr int BitOfAccess(int k) { return k / kAccessesPerBit; }

// The status bytes of the ten bit reads of a sample, in the order read.
using SampleStatus = std::array<uint8_t, kSampleBits>;

// The one read among a bit's accesses, after its two writes.
inline constexpr int kBitRead = 2;
static_assert(kBitAccesses[0].kind == AccessKind::Write && kBitAccesses[1].kind == AccessKind::Write &&
              kBitAccesses[kBitRead].kind == AccessKind::Read);
// The first bit's falling edge repeats the read start's level: the clock rises once for each bit.
static_assert(kBitAccesses[0].value == kReadStart[1]);
// The lines as a read leaves them, after the last write of its last bit: at rest.
inline constexpr uint8_t kLinesAfterRead = kBitAccesses[1].value;
static_assert(kLinesAfterRead == LinesIdle);

}  // namespace dsa98
