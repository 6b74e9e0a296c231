// --port-log: every port access, one line each, "W 40 0A" or "R 42 04" (hex, upper case).
#pragma once

#include <ostream>

#include "link/ports.h"

namespace dsa98 {

class PortLog : public Ports {
 public:
  PortLog(Ports& inner, std::ostream& out) : inner_(inner), out_(out) {}
  void WritePort(uint16_t port, uint8_t value) override;
  uint8_t ReadPort(uint16_t port) override;

 private:
  void Line(char kind, uint16_t port, uint8_t value);
  Ports& inner_;
  std::ostream& out_;
};

}  // namespace dsa98
