#include "platform/port/port_log.h"

#include <array>
#include <cstring>
#include <tuple>

namespace dsa98 {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Two upper-case hex digits.
char* PutByte(char* at, unsigned value) {
  at[0] = kDigits[(value >> 4) & 15];
  at[1] = kDigits[value & 15];
  return at + 2;
}

// The lines of the writes to the data port and of the reads of the status port, by value, made
// once: almost every access is one of them.
using LineText = std::array<char, 8>;

constexpr std::array<LineText, 256> LinesOf(char kind, PortAddress port) {
  std::array<LineText, 256> lines{};
  for (unsigned value = 0; value < lines.size(); ++value) {
    LineText& line = lines[value];
    line = {kind, ' ', kDigits[(port >> 4) & 15], kDigits[port & 15], ' ', kDigits[value >> 4], kDigits[value & 15], '\n'};
  }
  return lines;
}

constexpr auto kDataPortWrites = LinesOf('W', kDataPort);
constexpr auto kStatusPortReads = LinesOf('R', kStatusPort);

// The lines of one bit of a sample read: its two writes and its read, whose line is put in at
// kReadLineAt.
constexpr char kBitLine[] = "W 40 08\nW 40 0A\nR 42 00\n";
constexpr size_t kBitLinesEach = sizeof kBitLine - 1;
constexpr size_t kReadLineAt = kBitLinesEach - sizeof(LineText);

constexpr auto kBitLines = [] {
  std::array<char, kBitLinesEach * std::tuple_size_v<SampleStatus>> lines{};
  for (size_t k = 0; k < lines.size(); ++k) lines[k] = kBitLine[k % kBitLinesEach];
  return lines;
}();

}  // namespace

void PortLog::WritePort(uint16_t port, uint8_t value) {
  inner_.WritePort(port, value);
  if (port == kDataPort) [[likely]] {
    Put(kDataPortWrites[value].data());
    return;
  }
  Line('W', port, value);
}

uint8_t PortLog::ReadPort(uint16_t port) {
  uint8_t value = inner_.ReadPort(port);
  if (port == kStatusPort) [[likely]] {
    Put(kStatusPortReads[value].data());
    return value;
  }
  Line('R', port, value);
  return value;
}

void PortLog::Put(const char* line) {
  if (char* at = out_.Claim(kLineSize)) std::memcpy(at, line, kLineSize);
}

int PortLog::ReadSampleBits(SampleStatus& status, const std::atomic<bool>& breakRequested) {
  const int done = inner_.ReadSampleBits(status, breakRequested);
  if (done == kSampleBitAccesses) [[likely]] {
    // The thirty lines at once: the fixed ones, and the status bytes put into their reads.
    char* text = out_.Claim(kBitLines.size());
    if (text == nullptr) return done;
    std::memcpy(text, kBitLines.data(), kBitLines.size());
    for (size_t k = 0; k < status.size(); ++k)
      std::memcpy(text + k * kBitLinesEach + kReadLineAt, kStatusPortReads[status[k]].data(), sizeof(LineText));
    return done;
  }
  // The break stopped it: the accesses it made, in their order.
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
  const bool wide = port > 0xFF;
  char* at = out_.Claim(wide ? 10 : 8);
  if (at == nullptr) return;
  *at++ = kind;
  *at++ = ' ';
  if (wide) at = PutByte(at, port >> 8);
  at = PutByte(at, port & 0xFF);
  *at++ = ' ';
  at = PutByte(at, value);
  *at = '\n';
}

}  // namespace dsa98
