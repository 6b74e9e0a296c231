// The lines of the port as a device on it reads them: one line decoder, with the protocol
// checker judging every access before the decoder takes it. The simulated unit is such a device;
// its own events ride along with the checker's.
#pragma once

#include <cstdint>

#include "protocol/line_decoder.h"
#include "protocol/port_lines.h"
#include "protocol/protocol_checker.h"

namespace dsa98 {

class CheckedLines {
 public:
  CheckedLines() = default;
  CheckedLines(const CheckedLines&) = delete;
  CheckedLines& operator=(const CheckedLines&) = delete;

  // One write; the decoder's events go to the checker, then to `device`.
  template <class Events>
  void Write(PortAddress port, uint8_t value, Events& device) {
    checker_.JudgeWrite(port, value);
    if (port != DataPort) return;
    BothEvents events(checker_, device);
    lines_.Write(value, events);
  }
  void Write(PortAddress port, uint8_t value) {
    LineEvents none;
    Write(port, value, none);
  }

  // One read: true when it is a read of the status port that takes a presented bit.
  bool Read(PortAddress port) {
    const bool tookBit = port == StatusPort && lines_.Read();
    checker_.JudgeRead(port, tookBit);
    return tookBit;
  }

  // The decoder's ReadAllBits. The program's accesses of the ten bits are changes the checker
  // has nothing to say about and reads that each take a presented bit: the events are all the
  // checker needs of them.
  template <class Events>
  bool ReadAllBits(Events& device) {
    BothEvents events(checker_, device);
    return lines_.ReadAllBits(events);
  }

  const LineDecoder& lines() const { return lines_; }
  const ProtocolChecker& checker() const { return checker_; }

 private:
  LineDecoder lines_;
  ProtocolChecker checker_{lines_};
};

}  // namespace dsa98
