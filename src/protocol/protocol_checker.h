// Watches the line sequences on the port for anything the program never does: a line value other
// than 8, 9, 10, 11 and 15, a line change outside the program's sequences, frames that are not
// ten bytes (or carry other constants), sample reads before any frame, status reads outside a
// received bit, and accesses to other ports.
//
// The checker judges each access as it comes and takes the events of the line decoder that
// watches the same port; where a frame or a read starts is the decoder's to say.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/frame_layout.h"
#include "protocol/line_decoder.h"
#include "protocol/port_lines.h"
#include "protocol/sample_bits.h"

namespace dsa98 {

// Bit `to` of entry `from`: the program writes `to` right after `from`, in one of its sequences
// or from one to the next. Every sequence starts and ends with the lines at rest.
using LineChanges = std::array<uint16_t, 16>;
static_assert(kFrameEnd == LinesIdle && kLinesAfterRead == LinesIdle);

constexpr LineChanges ProgramLineChanges() {
  LineChanges table{};
  auto allow = [&table](uint8_t from, uint8_t to) { table[from] |= static_cast<uint16_t>(1u << to); };
  // More rest, or the next frame or read.
  allow(LinesIdle, LinesIdle);
  allow(LinesIdle, kFramePulse[0]);
  allow(LinesIdle, kReadStart[0]);
  // A frame: the pulse, the bits, each byte's end, the rest.
  allow(kFramePulse[0], kFramePulse[1]);
  for (const BitWrites bit : {kOneBitWrites, kZeroBitWrites}) {
    allow(kFramePulse[1], bit.clockHigh);
    allow(kByteEnd, bit.clockHigh);
    allow(bit.clockHigh, bit.clockLow);
    allow(bit.clockLow, kByteEnd);
    for (const BitWrites next : {kOneBitWrites, kZeroBitWrites}) allow(bit.clockLow, next.clockHigh);
  }
  allow(kByteEnd, kFrameEnd);
  // A read: its start, the writes of each bit, the rest.
  allow(kReadStart[0], kReadStart[1]);
  allow(kReadStart[1], kBitAccesses[0].value);
  allow(kBitAccesses[0].value, kBitAccesses[1].value);
  allow(kBitAccesses[1].value, kBitAccesses[0].value);
  return table;
}

class ProtocolChecker : public LineEvents {
 public:
  enum Kind { BadValue, BadChange, BadFrame, ReadBeforeFrame, StrayRead, OtherPort, kKinds };

  // `lines` is the decoder of the port the checker watches; it outlives the checker.
  explicit ProtocolChecker(const LineDecoder& lines) : lines_(lines) {}

  // A write, judged before the decoder takes it: the change is from the value it last took.
  // Called for every access, so the program's own changes take a short inline path.
  void JudgeWrite(PortAddress port, uint8_t value) {
    const int from = lines_.previous();
    if (port == DataPort && static_cast<unsigned>(from) < 16 && value < 16 && ((kProgramChanges[from] >> value) & 1))
        [[likely]]
      return;
    UnusualWrite(port, value);
  }
  // A read; tookBit: it was a read of the status port that took a presented bit (the decoder's
  // Read).
  void JudgeRead(PortAddress port, bool tookBit) {
    if (tookBit) [[likely]]
      return;
    UnusualRead(port);
  }

  // The decoder's events that the checker has a verdict on.
  void FrameCut(int bits);
  void ReadCut(int bits);
  void FrameEnded(const FrameBytes& bytes);
  void ReadStarted() {
    if (lines_.framesSeen() == 0) ReportReadBeforeFrame();
  }
  void LongFrame();
  void StrayFall();

  int64_t Count(Kind kind) const { return counts_[kind]; }
  int64_t Total() const;
  // The first few messages, in the order seen.
  const std::vector<std::string>& FirstMessages() const { return messages_; }
  // One paragraph for the end of the run; empty when nothing was seen.
  std::string Summary() const;

  int64_t framesSeen() const { return lines_.framesSeen(); }
  int64_t readsSeen() const { return lines_.readsSeen(); }

 private:
  static constexpr LineChanges kProgramChanges = ProgramLineChanges();

  [[gnu::noinline]] void UnusualWrite(PortAddress port, uint8_t value);
  [[gnu::noinline]] void UnusualRead(PortAddress port);
  [[gnu::cold, gnu::noinline]] void Report(Kind kind, const std::string& message);
  [[gnu::cold, gnu::noinline]] void ReportReadBeforeFrame();
  [[gnu::cold, gnu::noinline]] void ReportBadConstants(const FrameBytes& bytes);

  static constexpr size_t kKeptMessages = 5;
  const LineDecoder& lines_;
  std::array<int64_t, kKinds> counts_{};
  std::vector<std::string> messages_;
};

}  // namespace dsa98
