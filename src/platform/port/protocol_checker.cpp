/*
 * Decodes the port's writes into setup frames and sample reads, and records what falls outside the
 * expected sequences. The inline OnWrite and OnRead take the common accesses and pass the rest to
 * UnusualWrite and UnusualRead. Both write paths hand level changes to OnChange, which follows the
 * frame and clock edges. A deviation is only counted and described through Report; decoding goes
 * on, and Summary puts the result into words.
 */
#include "platform/port/protocol_checker.h"

#include <cstdio>

#include "link/link.h"

namespace dsa98 {

namespace {

constexpr bool IsLineValue(uint8_t v) {
  return v == LinesClockLow || v == LinesClockLowData || v == LinesIdle || v == LinesData || v == LinesFrameStart;
}

std::string Hex(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", v);
  return text;
}

// Indexed by Kind, so the order must match the enum.
const char* const kKindNames[] = {
    "line values other than 8, 9, 10, 11 and 15",
    "line changes the program never makes",
    "frames that are not the program's ten bytes",
    "sample reads before any setup frame",
    "status reads outside a received bit",
    "accesses to other ports",
};

}  // namespace

int64_t ProtocolChecker::Total() const {
  int64_t total = 0;
  for (int64_t c : counts_) total += c;
  return total;
}

void ProtocolChecker::Report(Kind kind, const std::string& message) {
  ++counts_[kind];
  // Only the texts are capped; the counts go on.
  if (messages_.size() < kKeptMessages) messages_.push_back(message);
}

void ProtocolChecker::UnusualWrite(uint16_t port, uint8_t value) {
  if (port != kDataPort) {
    Report(OtherPort, "write of " + Hex(value) + " to port " + Hex(port));
    return;
  }
  if (!IsLineValue(value)) Report(BadValue, "value " + Hex(value) + " written to the data port");
  // The first write has no level before it, so it is only recorded.
  if (previous_ >= 0) {
    uint8_t from = static_cast<uint8_t>(previous_);
    if (IsLineValue(from) && IsLineValue(value))
      Report(BadChange, "line change " + Hex(from) + " -> " + Hex(value) +
                            ((from & kLineClock) == 0 && (value & kLineClock) == 0
                                 ? ": the data line changed while the clock line was low"
                                 : ""));
    // Even a reported change is decoded, so the frame and read state keeps up with the lines.
    if (from != value) OnChange(from, value);
  }
  previous_ = value;
  NoteBitPair();
}

// A second read of the same bit also ends here, since OnBitRead clears bitWaiting_ on the first.
void ProtocolChecker::UnusualRead(uint16_t port) {
  if (port != kStatusPort) {
    Report(OtherPort, "read of port " + Hex(port));
    return;
  }
  Report(StrayRead, "status read without a rising clock edge of a sample read before it");
}

void ProtocolChecker::ReportCutFrame() {
  Report(BadFrame, "frame of " + std::to_string(frameBits_) + " bits cut short by a new frame pulse");
}

void ProtocolChecker::ReportPulseDuringRead() {
  Report(BadFrame, "frame pulse during a sample read, after " + std::to_string(bitsPresented_) + " of 10 bits");
}

void ProtocolChecker::ReportReadBeforeFrame() {
  Report(ReadBeforeFrame, "sample read " + std::to_string(reads_) + " started before any setup frame");
}

void ProtocolChecker::OnChange(uint8_t from, uint8_t to) {
  uint8_t changed = from ^ to;
  if ((changed & kLineFrame) && (to & kLineFrame)) {
    // Both reports come before the resets because the message quotes frameBits_ as it stood.
    if (inFrame_) ReportCutFrame();
    if (shifting_) ReportPulseDuringRead();
    inFrame_ = true;
    frameBits_ = 0;
    shifting_ = false;
    overlong_ = false;
    afterFrame_ = false;
    bitWaiting_ = false;
  }
  if (!(changed & kLineClock)) return;
  if (to & kLineClock) {  // rising edge
    if (shifting_) {
      // OnReadBitPair repeats these steps inline, so the two must stay alike. After the tenth edge
      // shifting_ is false, but bitWaiting_ still lets that last bit be read.
      bitWaiting_ = true;
      if (++bitsPresented_ == 10) shifting_ = false;
    }
    return;
  }
  // Falling edge.
  bitWaiting_ = false;
  if (inFrame_) {
    // The data line is inverted and the highest bit comes first: falls to 8, 9, 9, 8, 8, 8, 8, 8
    // give 10011111, or 9F.
    frameShift_ = (frameShift_ << 1) | ((to & kLineData) ? 0u : 1u);
    ++frameBits_;
    if (frameBits_ % 8 == 0) frameBytes_[frameBits_ / 8 - 1] = static_cast<uint8_t>(frameShift_);
    if (frameBits_ == 80) EndFrame();
  } else if (shifting_ || overlong_) {
    // The first half of the next bit pair of a read, or more of a frame already reported.
  } else if ((to & kLineData) == 0) {
    // Outside a frame, a fall with the data line low starts a read. This fall presents no bit; the
    // ten rising edges after it do.
    ++reads_;
    if (frames_ == 0) ReportReadBeforeFrame();
    afterFrame_ = false;
    shifting_ = true;
    bitsPresented_ = 0;
  } else if (afterFrame_) {
    Report(BadFrame, "frame longer than ten bytes");
    afterFrame_ = false;
    // Keeps the further bits of the same frame from being reported one by one.
    overlong_ = true;
  } else {
    Report(BadChange, "clock fell with the data line high outside a frame");
  }
}

void ProtocolChecker::EndFrame() {
  inFrame_ = false;
  afterFrame_ = true;
  // Only frames that reach 80 bits count, so a read after nothing but a cut frame is still
  // reported as too early.
  ++frames_;
  const auto& b = frameBytes_;
  if (b[3] != 159 || b[6] != 1 || (b[9] != 2 && b[9] != 3)) ReportBadConstants();
}

void ProtocolChecker::ReportBadConstants() {
  const auto& b = frameBytes_;
  Report(BadFrame, "frame " + std::to_string(frames_) + " has the constant bytes " + Hex(b[3]) + ", " + Hex(b[6]) +
                       " and band byte " + Hex(b[9]) + " (9F, 01, 02 or 03 expected)");
}

std::string ProtocolChecker::Summary() const {
  if (Total() == 0) return {};
  std::string text = "Protocol checker: " + std::to_string(Total()) + " thing(s) the program never does on the port, in " +
                     std::to_string(frames_) + " frame(s) and " + std::to_string(reads_) + " sample read(s):";
  // A space goes before the first kind listed and a semicolon before the later ones; kinds with no
  // count are skipped.
  const char* separator = " ";
  for (int k = 0; k < kKinds; ++k) {
    if (counts_[k] == 0) continue;
    text += separator + std::to_string(counts_[k]) + " " + kKindNames[k];
    separator = "; ";
  }
  text += ". First seen:";
  for (size_t i = 0; i < messages_.size(); ++i) text += (i ? "; " : " ") + messages_[i];
  text += ".";
  return text;
}

}  // namespace dsa98
