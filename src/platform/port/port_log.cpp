#include "platform/port/port_log.h"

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

void PortLog::Line(char kind, uint16_t port, uint8_t value) {
  char text[16];
  char* at = text;
  *at++ = kind;
  *at++ = ' ';
  at = PutHex(at, port, port > 0xFF ? 4 : 2);
  *at++ = ' ';
  at = PutHex(at, value, 2);
  *at++ = '\n';
  out_.write(text, at - text);
}

}  // namespace dsa98
