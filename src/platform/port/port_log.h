// --port-log: every port access, one line each, "W 40 0A" or "R 42 04" (hex, upper case).
#pragma once

#include <cstddef>

#include "link/ports.h"
#include "platform/port/trace_writer.h"

namespace dsa98 {

class PortLog : public Ports {
 public:
  PortLog(Ports& inner, TraceWriter& out) : inner_(inner), out_(out) {}
  void WritePort(PortAddress port, uint8_t value) override;
  uint8_t ReadPort(PortAddress port) override;
  // The inner port's transaction, then a line for each access it made, as if each had come here.
  int ReadSampleBits(SampleStatus& status, const StopFlag& stop) override;

 private:
  static constexpr size_t kLineSize = 8;  // "W 40 0A\n"
  // A line made already.
  void Put(const char* line);
  void Line(char kind, PortAddress port, uint8_t value);
  Ports& inner_;
  TraceWriter& out_;
};

}  // namespace dsa98
