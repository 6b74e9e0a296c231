// The line decoder: what the writes to the data port mean on the lines, read as the RF unit reads
// them. One decoder serves every part of the program that watches the lines (the simulated unit,
// the protocol checker), so they cannot disagree about where a frame or a read starts.
//
// The frame line's rising edge starts a frame. In a frame each falling clock edge takes one bit,
// the inverted data line (D = 0 is a 1 bit), most significant first; the eightieth bit ends the
// frame with its ten bytes. Outside a frame a falling clock edge with the data line low is a read
// start, and each of the next ten rising edges presents one bit of the sample (bit 9 first); a
// status read takes the bit presented by the rising edge before it. The falling edges between the
// bits of a read are no read starts. Right after a frame, a falling edge with the data line high is
// an eleventh byte: a frame too long, whose further bits are no reads until the lines rest (10
// written over 10) or a new frame starts.
//
// The lines before the first write are unknown: the first write sets them and makes no edge.
#pragma once

#include <cstdint>

#include "protocol/frame_layout.h"
#include "protocol/port_lines.h"
#include "protocol/sample_bits.h"

namespace dsa98 {

// What the decoder tells its consumer, one call per event. A consumer derives from this and
// declares the events it takes; the decoder calls them through a template, so the empty ones here
// cost nothing.
struct LineEvents {
  // A frame pulse came while a frame had taken only `bits` of its 80 bits.
  void FrameCut(int /*bits*/) {}
  // A frame pulse came while a sample read had presented `bits` of its 10 bits.
  void ReadCut(int /*bits*/) {}
  // The tenth byte of a frame is complete.
  void FrameEnded(const FrameBytes& /*bytes*/) {}
  // A read start: the clock fell with the data line low, outside a frame and a read.
  void ReadStarted() {}
  // A rising clock edge of a read presents bit `bit` of the sample, 9 first, 0 last.
  void BitPresented(int /*bit*/) {}
  // The clock fell with the data line high right after a frame: the frame is longer than ten bytes.
  void LongFrame() {}
  // The clock fell with the data line high outside a frame, neither in a read nor right after a frame.
  void StrayFall() {}
};

// Each event to two consumers, the first one first.
template <class First, class Second>
struct BothEvents : LineEvents {
  First& first;
  Second& second;
  BothEvents(First& f, Second& s) : first(f), second(s) {}
  void FrameCut(int bits) {
    first.FrameCut(bits);
    second.FrameCut(bits);
  }
  void ReadCut(int bits) {
    first.ReadCut(bits);
    second.ReadCut(bits);
  }
  void FrameEnded(const FrameBytes& bytes) {
    first.FrameEnded(bytes);
    second.FrameEnded(bytes);
  }
  void ReadStarted() {
    first.ReadStarted();
    second.ReadStarted();
  }
  void BitPresented(int bit) {
    first.BitPresented(bit);
    second.BitPresented(bit);
  }
  void LongFrame() {
    first.LongFrame();
    second.LongFrame();
  }
  void StrayFall() {
    first.StrayFall();
    second.StrayFall();
  }
};

class LineDecoder {
 public:
  static constexpr int kNothingWritten = -1;

  // One write to the data port.
  template <class Events>
  void Write(uint8_t value, Events& events) {
    const int from = previous_;
    previous_ = value;
    if (from == value) {
      if (value == LinesIdle) overlong_ = false;  // the lines rest
      return;
    }
    if (from == kNothingWritten) return;
    const unsigned changed = static_cast<unsigned>(from) ^ value;
    if ((changed & LineFrame) && (value & LineFrame)) StartFrame(events);
    if (changed & LineClock) {
      if (value & LineClock) {
        Rise(events);
      } else {
        Fall(value, events);
      }
    }
  }

  // One read of the status port: true when it takes a bit that a rising edge has presented.
  bool Read() {
    if (!bitWaiting_) return false;
    bitWaiting_ = false;
    return true;
  }

  // The accesses of the ten bits of a read (kBitAccesses, ten times) right after its read start,
  // all at once: the state and the ten BitPresented events they give one by one. Only where the
  // lines are at the read start's level and no bit is presented yet; anywhere else returns false
  // and changes nothing.
  template <class Events>
  bool ReadAllBits(Events& events) {
    if (!(shifting_ && bitsPresented_ == 0 && previous_ == kReadStart.back())) return false;
    for (int bit = kSampleBits - 1; bit >= 0; --bit) events.BitPresented(bit);
    previous_ = kLinesAfterRead;
    shifting_ = false;
    bitsPresented_ = kSampleBits;
    bitWaiting_ = false;
    return true;
  }

  // The value last written to the data port, or kNothingWritten.
  int previous() const { return previous_; }
  bool inFrame() const { return inFrame_; }
  bool shifting() const { return shifting_; }
  int64_t framesSeen() const { return frames_; }
  int64_t readsSeen() const { return reads_; }

 private:
  template <class Events>
  void StartFrame(Events& events) {
    if (inFrame_) events.FrameCut(frameBits_);
    if (shifting_) events.ReadCut(bitsPresented_);
    inFrame_ = true;
    frameBits_ = 0;
    shifting_ = false;
    overlong_ = false;
    afterFrame_ = false;
    bitWaiting_ = false;
  }

  template <class Events>
  void Rise(Events& events) {
    if (!shifting_) return;
    bitWaiting_ = true;
    ++bitsPresented_;
    events.BitPresented(kSampleBits - bitsPresented_);
    if (bitsPresented_ == kSampleBits) shifting_ = false;
  }

  template <class Events>
  void Fall(uint8_t value, Events& events) {
    bitWaiting_ = false;
    if (inFrame_) {
      FrameBit(value, events);
    } else if (shifting_ || overlong_) {
      // The first half of the next bit pair of a read, or more of a frame already too long.
    } else if ((value & LineData) == 0) {
      ++reads_;
      afterFrame_ = false;
      shifting_ = true;
      bitsPresented_ = 0;
      events.ReadStarted();
    } else if (afterFrame_) {
      afterFrame_ = false;
      overlong_ = true;
      events.LongFrame();
    } else {
      events.StrayFall();
    }
  }

  template <class Events>
  void FrameBit(uint8_t value, Events& events) {
    frameShift_ = (frameShift_ << 1) | FrameBitOf(value);
    ++frameBits_;
    if (frameBits_ % kBitsPerByte == 0) frameBytes_[frameBits_ / kBitsPerByte - 1] = static_cast<uint8_t>(frameShift_);
    if (frameBits_ < kBitsPerByte * static_cast<int>(kFrameLength)) return;
    inFrame_ = false;
    afterFrame_ = true;
    ++frames_;
    events.FrameEnded(frameBytes_);
  }

  int previous_ = kNothingWritten;
  bool inFrame_ = false;
  int frameBits_ = 0;
  uint32_t frameShift_ = 0;
  FrameBytes frameBytes_{};
  bool afterFrame_ = false;  // a frame has ended and no read start came yet
  bool overlong_ = false;    // bits beyond the tenth byte, until the lines rest again
  bool shifting_ = false;    // a sample read is presenting its ten bits
  int bitsPresented_ = 0;
  bool bitWaiting_ = false;  // a rising edge has presented a bit that is not yet read
  int64_t frames_ = 0;
  int64_t reads_ = 0;
};

}  // namespace dsa98
