// The clock: the time of day, and the paced pass of the busy-wait loops.
//
// A pass of the old program's timed loop and of its delays cost whatever the machine made of it;
// on a current CPU it would cost a nanosecond and the calibrated count would overflow. So one pass
// here has a fixed duration, the pass time P: pass k of a run of passes ends at its deadline
// start + k * P. A real clock spins on the steady clock for it; a virtual clock advances its own
// time by P at once.
#pragma once

#include <cstdint>

#include "runtime/stop_flag.h"

namespace dsa98 {

class Clock {
 public:
  virtual ~Clock() = default;

  // ((hours * 60 + minutes) * 60 + seconds) + hundredths / 100.
  virtual float SecondsSinceMidnight() = 0;
  // Starts a run of passes: the deadlines count from now.
  virtual void BeginPasses() = 0;
  // Waits for the next deadline of the run.
  virtual void Pass() = 0;
  // n passes, each looking at the stop flag first; stops before the first pass that finds it set.
  virtual void RunPasses(int32_t n, const StopFlag& stop);
  // BeginPasses, then RunPasses: a whole delay in one call.
  virtual void RunPassesFromNow(int32_t n, const StopFlag& stop);
  // Time since the clock was made, for traces of the port lines.
  virtual int64_t Nanoseconds() = 0;
  // Whether waiting for a key may block the thread (false when time is simulated).
  virtual bool IsReal() const = 0;
  // How often the program has been stopped and continued (SIGCONT) so far. A clock of simulated
  // time does not run on while the program stands, and keeps 0.
  virtual uint32_t Resumes() const { return 0; }
  // A pause of about this long outside any run of passes (the fatal report's pause before its
  // key wait). A clock without time of its own returns at once.
  virtual void Wait(double seconds);
};

// The value of SecondsSinceMidnight for a time of day given in hundredths of a second since
// midnight: the whole seconds plus hundredths / 100, in single precision.
float SecondsFromHundredths(int32_t hundredthsSinceMidnight);

inline constexpr int32_t kHundredthsPerDay = 86400 * 100;

}  // namespace dsa98
