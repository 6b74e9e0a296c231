// A port that passes every access on and keeps the transaction's default, so that the port below
// sees each access of the sample bits on its own.
#pragma once

#include <cstdint>

#include "link/ports.h"

namespace dsa98::testing {

class OneByOne : public Ports {
 public:
  explicit OneByOne(Ports& inner) : inner_(inner) {}
  void WritePort(PortAddress port, uint8_t value) override { inner_.WritePort(port, value); }
  uint8_t ReadPort(PortAddress port) override { return inner_.ReadPort(port); }

 private:
  Ports& inner_;
};

}  // namespace dsa98::testing
