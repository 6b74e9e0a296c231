#include "platform/port/port_log.h"

#include <string_view>

namespace dsa98 {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

char* PutHex(char* at, unsigned value, int digits) {
  for (int i = digits - 1; i >= 0; --i) *at++ = kDigits[(value >> (4 * i)) & 15];
  return at;
}

}  // namespace

void PortLog::WritePort(uint16_t port, uint8_t value) {
  inner_.WritePort(port, value);
  Line('W', port, value);
}

uint8_t PortLog::ReadPort(uint16_t port) {
  uint8_t value = inner_.ReadPort(port);
  Line('R', port, value);
  return value;
}

int PortLog::ReadSampleBits(SampleStatus& status, const std::atomic<bool>& breakRequested) {
  const int done = inner_.ReadSampleBits(status, breakRequested);
  // The accesses in the order the transaction makes them, as far as it got.
  for (int k = 0; k < done; ++k) {
    switch (k % 3) {
      case 0:
        Line('W', kDataPort, LinesClockLow);
        break;
      case 1:
        Line('W', kDataPort, LinesIdle);
        break;
      default:
        Line('R', kStatusPort, status[k / 3]);
    }
  }
  return done;
}

void PortLog::Line(char kind, uint16_t port, uint8_t value) {
  char text[16];
  char* at = text;
  *at++ = kind;
  *at++ = ' ';
  at = PutHex(at, port, port > 0xFF ? 4 : 2);
  *at++ = ' ';
  at = PutHex(at, value, 2);
  *at++ = '\n';
  out_.Append(std::string_view(text, static_cast<size_t>(at - text)));
}

}  // namespace dsa98
