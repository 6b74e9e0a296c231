/*
 * Sorts, counts and words what goes wrong on the port. The inline judges in the header pass the
 * usual accesses and hand the rest to UnusualWrite and UnusualRead; the line decoder's events
 * report broken frames and reads. Both ways end in Report, and Summary joins its counts and kept
 * messages into one paragraph. A write has to be judged before the decoder takes it, because the
 * decoder's previous value is the old side of the change.
 */
#include "protocol/protocol_checker.h"

#include <cstdio>

namespace dsa98 {

namespace {

std::string Hex(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", v);
  return text;
}

// Indexed by Kind, so the order has to follow the enum.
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
  // Past the fifth message only the count grows.
  if (messages_.size() < kKeptMessages) messages_.push_back(message);
}

void ProtocolChecker::UnusualWrite(PortAddress port, uint8_t value) {
  if (port != DataPort) {
    Report(OtherPort, "write of " + Hex(value) + " to port " + Hex(port));
    return;
  }
  if (!IsLineState(value)) Report(BadValue, "value " + Hex(value) + " written to the data port");
  const int previous = lines_.previous();
  // The first write makes no change: only its value is judged.
  if (previous == LineDecoder::kNothingWritten) return;
  const uint8_t from = static_cast<uint8_t>(previous);
  // A bad value counts once: 10 -> 12 is a BadValue but no BadChange, and the step back 12 -> 10
  // adds nothing.
  if (IsLineState(from) && IsLineState(value))
    Report(BadChange, "line change " + Hex(from) + " -> " + Hex(value) +
                          ((from & LineClock) == 0 && (value & LineClock) == 0
                               ? ": the data line changed while the clock line was low"
                               : ""));
}

void ProtocolChecker::UnusualRead(PortAddress port) {
  if (port != StatusPort) {
    Report(OtherPort, "read of port " + Hex(port));
    return;
  }
  // A second read of the same bit ends here too, as the decoder's Read clears the waiting bit.
  Report(StrayRead, "status read without a rising clock edge of a sample read before it");
}

void ProtocolChecker::FrameCut(int bits) {
  Report(BadFrame, "frame of " + std::to_string(bits) + " bits cut short by a new frame pulse");
}

void ProtocolChecker::ReadCut(int bits) {
  Report(BadFrame, "frame pulse during a sample read, after " + std::to_string(bits) + " of 10 bits");
}

void ProtocolChecker::ReportReadBeforeFrame() {
  // The decoder has already counted this read, so the first one is number 1.
  Report(ReadBeforeFrame, "sample read " + std::to_string(lines_.readsSeen()) + " started before any setup frame");
}

void ProtocolChecker::FrameEnded(const FrameBytes& bytes) {
  if (!HasFrameConstants(bytes)) ReportBadConstants(bytes);
}

void ProtocolChecker::ReportBadConstants(const FrameBytes& b) {
  Report(BadFrame, "frame " + std::to_string(lines_.framesSeen()) + " has the constant bytes " + Hex(b[MarkerByte]) +
                       ", " + Hex(b[OneByte]) + " and band byte " + Hex(b[BandByte]) + " (" + Hex(kFrameMarker) +
                       ", " + Hex(kFrameOne) + ", " + Hex(kBandBytes[0]) + " or " + Hex(kBandBytes[1]) + " expected)");
}

void ProtocolChecker::LongFrame() { Report(BadFrame, "frame longer than ten bytes"); }

// The table of changes sees only pairs, so 11 -> 9 passes there as part of a 0 bit; the decoder
// knows that no frame is open.
void ProtocolChecker::StrayFall() { Report(BadChange, "clock fell with the data line high outside a frame"); }

std::string ProtocolChecker::Summary() const {
  if (Total() == 0) return {};
  std::string text = "Protocol checker: " + std::to_string(Total()) + " thing(s) the program never does on the port, in " +
                     std::to_string(framesSeen()) + " frame(s) and " + std::to_string(readsSeen()) + " sample read(s):";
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
