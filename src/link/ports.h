// The two I/O ports of the printer interface that the RF unit hangs on.
#pragma once

#include <cstdint>

namespace dsa98 {

inline constexpr uint16_t kDataPort = 0x40;    // written: the lines to the RF unit
inline constexpr uint16_t kStatusPort = 0x42;  // read: bit 2 is the sample line
inline constexpr uint8_t kSampleBit = 0x04;

class Ports {
 public:
  virtual ~Ports() = default;
  virtual void WritePort(uint16_t port, uint8_t value) = 0;
  virtual uint8_t ReadPort(uint16_t port) = 0;
};

}  // namespace dsa98
