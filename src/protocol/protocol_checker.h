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

#include "link/ports.h"
#include "protocol/line_decoder.h"

namespace dsa98 {

class ProtocolChecker : public LineEvents {
 public:
  enum Kind { BadValue, BadChange, BadFrame, ReadBeforeFrame, StrayRead, OtherPort, kKinds };

  // `lines` is the decoder of the port the checker watches; it outlives the checker.
  explicit ProtocolChecker(const LineDecoder& lines) : lines_(lines) {}

  // A write, judged before the decoder takes it: the change is from the value it last took.
  // Called for every access, so the program's own changes take a short inline path.
  void JudgeWrite(uint16_t port, uint8_t value) {
    const int from = lines_.previous();
    if (port == kDataPort && static_cast<unsigned>(from) < 16 && value < 16 && ((kProgramChanges[from] >> value) & 1))
        [[likely]]
      return;
    UnusualWrite(port, value);
  }
  // A read; tookBit: it was a read of the status port that took a presented bit (the decoder's
  // Read).
  void JudgeRead(uint16_t port, bool tookBit) {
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
  // Bit `to` of entry `from`: the program writes `to` right after `from` in its sequences (bit
  // pairs and byte ends of the frame, read start and bit pairs of a read, the rest around them).
  static constexpr uint16_t kProgramChanges[16] = {
      0, 0, 0, 0, 0, 0, 0, 0,
      (1 << 8) | (1 << 10) | (1 << 11),   // 8
      (1 << 10) | (1 << 11),              // 9
      (1 << 8) | (1 << 10) | (1 << 15),   // 10
      (1 << 9) | (1 << 10) | (1 << 11),   // 11
      0, 0, 0,
      (1 << 11),                          // 15
  };

  [[gnu::noinline]] void UnusualWrite(uint16_t port, uint8_t value);
  [[gnu::noinline]] void UnusualRead(uint16_t port);
  [[gnu::cold, gnu::noinline]] void Report(Kind kind, const std::string& message);
  [[gnu::cold, gnu::noinline]] void ReportReadBeforeFrame();
  [[gnu::cold, gnu::noinline]] void ReportBadConstants(const FrameBytes& bytes);

  static constexpr size_t kKeptMessages = 5;
  const LineDecoder& lines_;
  std::array<int64_t, kKinds> counts_{};
  std::vector<std::string> messages_;
};

// The checker over any backend, with a decoder of its own.
class CheckedPorts : public Ports {
 public:
  explicit CheckedPorts(Ports& inner) : inner_(inner) {}
  void WritePort(uint16_t port, uint8_t value) override {
    checker_.JudgeWrite(port, value);
    if (port == kDataPort) lines_.Write(value, checker_);
    inner_.WritePort(port, value);
  }
  uint8_t ReadPort(uint16_t port) override {
    checker_.JudgeRead(port, port == kStatusPort && lines_.Read());
    return inner_.ReadPort(port);
  }
  const ProtocolChecker& checker() const { return checker_; }

 private:
  Ports& inner_;
  LineDecoder lines_;
  ProtocolChecker checker_{lines_};
};

}  // namespace dsa98
