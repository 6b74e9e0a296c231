// --port-vcd: the port accesses as a VCD waveform of the data, clock, frame and sample lines, on the
// clock's time in ns. Readable by GTKWave and PulseView.
//
// The dump starts at the first access: the port's levels before it are unknown. When several
// changes fall on the same nanosecond (the virtual clock stands still between its passes), each
// change after the first gets a time stamp 1 ns after the previous one, so every edge stays
// visible and the stamps only ever increase. Each time step is one record of the trace.
//
// On the real clock the sample read's transaction is left to its default, access by access, so
// that each access is stamped with the time it happens. A clock that is not real stands still
// between its passes, so every access of the transaction falls on the same time: there the inner
// port answers the transaction and its accesses are recorded after it, the same steps.
#pragma once

#include <cstdint>

#include "console/clock.h"
#include "link/ports.h"
#include "platform/port/trace_writer.h"

namespace dsa98 {

class PortVcd : public Ports {
 public:
  PortVcd(Ports& inner, Clock& clock, TraceWriter& out);
  void WritePort(PortAddress port, uint8_t value) override;
  uint8_t ReadPort(PortAddress port) override;
  int ReadSampleBits(SampleStatus& status, const StopFlag& stop) override;

 private:
  void Header();
  // One access: the levels after it, at the clock's time `now`. Inlined into its few callers: a
  // sample read on the virtual clock makes thirty in a row.
  [[gnu::always_inline]] inline void Record(int64_t now, int lines, int sample);
  [[gnu::cold, gnu::noinline]] void StartDump(int64_t now, int lines, int sample);
  void SetStamp(int64_t time);
  [[gnu::noinline]] void NewStamp(int64_t time);
  Ports& inner_;
  Clock& clock_;
  TraceWriter& out_;
  bool started_ = false;
  int lines_ = 0;   // data port bits D, C, F
  int sample_ = 0;  // status bit 2 as last read
  int64_t lastTime_ = -1;
  // "#time\n" of the last step, and its time.
  char stamp_[24] = {};
  size_t stampLength_ = 0;
  int64_t stampTime_ = -1;
};

}  // namespace dsa98
