#include "platform/port/port_log.h"

#include <array>
#include <cstring>

#include "protocol/sample_bits.h"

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

constexpr auto kDataPortWrites = LinesOf('W', DataPort);
constexpr auto kStatusPortReads = LinesOf('R', StatusPort);

// The line of access k of a sample read's bits; a read's with the status byte it took.
constexpr const LineText& BitAccessLine(int k, const SampleStatus& status) {
  const PortAccess& access = SampleBitAccess(k);
  if (access.kind == AccessKind::Write) return kDataPortWrites[access.value];
  return kStatusPortReads[status[static_cast<size_t>(BitOfAccess(k))]];
}

// The lines of all the accesses of the bits, made once with 00 read; the status bytes are put
// into the lines of the reads, one in each bit's lines at kReadLineAt.
constexpr auto kBitLines = [] {
  std::array<char, sizeof(LineText) * kSampleBitAccesses> lines{};
  for (int k = 0; k < kSampleBitAccesses; ++k) {
    const LineText& line = BitAccessLine(k, SampleStatus{});
    for (size_t c = 0; c < line.size(); ++c) lines[static_cast<size_t>(k) * line.size() + c] = line[c];
  }
  return lines;
}();
constexpr size_t kBitLinesEach = sizeof(LineText) * kAccessesPerBit;
constexpr size_t kReadLineAt = sizeof(LineText) * kBitRead;

}  // namespace

void PortLog::WritePort(PortAddress port, uint8_t value) {
  inner_.WritePort(port, value);
  if (port == DataPort) [[likely]] {
    Put(kDataPortWrites[value].data());
    return;
  }
  Line('W', port, value);
}

uint8_t PortLog::ReadPort(PortAddress port) {
  uint8_t value = inner_.ReadPort(port);
  if (port == StatusPort) [[likely]] {
    Put(kStatusPortReads[value].data());
    return value;
  }
  Line('R', port, value);
  return value;
}

void PortLog::Put(const char* line) {
  if (char* at = out_.Claim(kLineSize)) std::memcpy(at, line, kLineSize);
}

int PortLog::ReadSampleBits(SampleStatus& status, const StopFlag& stop) {
  const int done = inner_.ReadSampleBits(status, stop);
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
  for (int k = 0; k < done; ++k) Put(BitAccessLine(k, status).data());
  return done;
}

void PortLog::Line(char kind, PortAddress port, uint8_t value) {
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
