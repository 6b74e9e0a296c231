// Watches the line sequences on the port for anything the program never does: a line value other
// than 8, 9, 10, 11 and 15, a line change outside the program's sequences, frames that are not
// ten bytes (or carry other constants), sample reads before any frame, status reads outside a
// received bit, and accesses to other ports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/link.h"
#include "link/ports.h"

namespace dsa98 {

class ProtocolChecker {
 public:
  enum Kind { BadValue, BadChange, BadFrame, ReadBeforeFrame, StrayRead, OtherPort, kKinds };

  // Called for every access, so the program's own sequences take a short inline path.
  void OnWrite(uint16_t port, uint8_t value) {
    if (port == kDataPort && OnReadBitPair(value)) [[likely]]
      return;
    if (port == kDataPort && static_cast<unsigned>(previous_) < 16 && value < 16 &&
        ((kProgramChanges[previous_] >> value) & 1)) [[likely]] {
      if (previous_ != value) {
        OnChange(static_cast<uint8_t>(previous_), value);
      } else if (value == kIdle) {
        overlong_ = false;  // inside a byte a 10 always follows 8, 9 or 11: the lines rest
      }
      previous_ = value;
      NoteBitPair();
      return;
    }
    UnusualWrite(port, value);
  }
  // A write to the data port that is half of a bit pair of a sample read: only the clock line
  // moves, between 8 and 10 (or 9 and 11), as the program does. Takes the same steps as OnWrite
  // and returns true for it; returns false and changes nothing for any other write.
  bool OnReadBitPair(uint8_t value) {
    if (value != bitPairNext_) return false;
    previous_ = value;
    if (value & kLineClock) {  // rising edge: the next bit is presented
      bitWaiting_ = true;
      if (++bitsPresented_ == 10) {
        shifting_ = false;
        bitPairNext_ = kNoValue;
        return true;
      }
    } else {  // falling edge: the first half of the next bit pair
      bitWaiting_ = false;
    }
    bitPairNext_ = value ^ kLineClock;
    return true;
  }
  // A write to the data port of the value it already holds, where the program repeats a level
  // (8, 10 and 11). Takes the same steps as OnWrite and returns true for it; returns false and
  // changes nothing for any other write.
  bool OnRepeat(uint8_t value) {
    if (value != previous_ || value >= 16 || !((kProgramChanges[value] >> value) & 1)) return false;
    if (value == kIdle) overlong_ = false;  // as in OnWrite: the lines rest
    return true;
  }
  void OnRead(uint16_t port) {
    if (port == kStatusPort && OnBitRead()) [[likely]]
      return;
    UnusualRead(port);
  }
  // A read of the status port: when it reads a presented bit, takes the same steps as OnRead
  // and returns true; returns false and changes nothing otherwise.
  bool OnBitRead() {
    if (!bitWaiting_) return false;
    bitWaiting_ = false;
    return true;
  }

  int64_t Count(Kind kind) const { return counts_[kind]; }
  int64_t Total() const;
  // The first few messages, in the order seen.
  const std::vector<std::string>& FirstMessages() const { return messages_; }
  // One paragraph for the end of the run; empty when nothing was seen.
  std::string Summary() const;

  int64_t framesSeen() const { return frames_; }
  int64_t readsSeen() const { return reads_; }

 private:
  static constexpr uint8_t kIdle = 10;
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

  static constexpr uint16_t kNoValue = 0x100;  // no byte equals it
  // Sets bitPairNext_ from the state after a write that did not take OnReadBitPair.
  void NoteBitPair() {
    bitPairNext_ = shifting_ && (previous_ & ~3) == kLineAlways ? static_cast<uint16_t>(previous_ ^ kLineClock) : kNoValue;
  }

  [[gnu::noinline]] void UnusualWrite(uint16_t port, uint8_t value);
  [[gnu::noinline]] void UnusualRead(uint16_t port);
  [[gnu::cold, gnu::noinline]] void Report(Kind kind, const std::string& message);
  void OnChange(uint8_t from, uint8_t to);
  void EndFrame();
  [[gnu::cold, gnu::noinline]] void ReportCutFrame();
  [[gnu::cold, gnu::noinline]] void ReportPulseDuringRead();
  [[gnu::cold, gnu::noinline]] void ReportReadBeforeFrame();
  [[gnu::cold, gnu::noinline]] void ReportBadConstants();

  static constexpr size_t kKeptMessages = 5;
  std::array<int64_t, kKinds> counts_{};
  std::vector<std::string> messages_;

  int previous_ = -1;  // nothing written yet
  bool inFrame_ = false;
  int frameBits_ = 0;
  uint32_t frameShift_ = 0;
  std::array<uint8_t, 10> frameBytes_{};
  bool afterFrame_ = false;  // a frame has ended and no read start came yet
  bool overlong_ = false;    // bits beyond the tenth byte, until the lines rest again
  bool shifting_ = false;    // a sample read is presenting its ten bits
  int bitsPresented_ = 0;
  bool bitWaiting_ = false;  // a rising edge has presented a bit that is not yet read
  // While a read presents its bits and the lines are at 8..11: the write that moves the clock
  // line alone, the next half of a bit pair. kNoValue otherwise.
  uint16_t bitPairNext_ = kNoValue;
  int64_t frames_ = 0;
  int64_t reads_ = 0;
};

// The checker over any backend.
class CheckedPorts : public Ports {
 public:
  explicit CheckedPorts(Ports& inner) : inner_(inner) {}
  void WritePort(uint16_t port, uint8_t value) override {
    checker_.OnWrite(port, value);
    inner_.WritePort(port, value);
  }
  uint8_t ReadPort(uint16_t port) override {
    checker_.OnRead(port);
    return inner_.ReadPort(port);
  }
  const ProtocolChecker& checker() const { return checker_; }

 private:
  Ports& inner_;
  ProtocolChecker checker_;
};

}  // namespace dsa98
