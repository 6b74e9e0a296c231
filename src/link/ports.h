// The seam to the two I/O ports of the printer interface that the RF unit hangs on.
#pragma once

#include <cstdint>

#include "protocol/port_lines.h"
#include "protocol/sample_bits.h"
#include "runtime/stop_flag.h"

namespace dsa98 {

class Ports {
 public:
  virtual ~Ports() = default;
  virtual void WritePort(PortAddress port, uint8_t value) = 0;
  virtual uint8_t ReadPort(PortAddress port) = 0;

  // The ten bits of a sample read as one transaction: the accesses of kBitAccesses ten times,
  // the reads into `status`, each access after its own look at the stop flag. Returns the
  // number of accesses made: kSampleBitAccesses, or fewer when the flag stopped it before one.
  //
  // This default makes the accesses one by one through WritePort and ReadPort, so every backend
  // and decorator that keeps it sees each of them (a real port, the port log, the VCD). A backend
  // that can answer at once overrides it with the same effect (the simulated unit).
  //
  // The transaction starts after the read start and the wait that follows it: those stay with
  // the sample read, so the wait lies between the read start and the first bit as it always did
  // (real time on the real clock), and the transaction needs no call back into the link.
  virtual int ReadSampleBits(SampleStatus& status, const StopFlag& stop);
};

}  // namespace dsa98
