// A port that records every access and answers the status reads from a queue.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "link/ports.h"

namespace dsa98::testing {

// Records every access; answers reads from a queue of status bytes (then from `idleStatus`).
class RecordingPorts : public Ports {
 public:
  struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
    friend bool operator==(const Access&, const Access&) = default;
  };
  void WritePort(uint16_t port, uint8_t value) override { accesses.push_back({true, port, value}); }
  uint8_t ReadPort(uint16_t port) override {
    uint8_t value = idleStatus;
    if (!statusBytes.empty()) {
      value = statusBytes.front();
      statusBytes.pop_front();
    }
    accesses.push_back({false, port, value});
    return value;
  }
  // The values written to the data port, in order.
  std::vector<uint8_t> Writes() const {
    std::vector<uint8_t> values;
    for (const Access& a : accesses)
      if (a.write) values.push_back(a.value);
    return values;
  }
  std::vector<Access> accesses;
  std::deque<uint8_t> statusBytes;
  uint8_t idleStatus = 0;
};

}  // namespace dsa98::testing
