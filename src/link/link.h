// The bit-serial link to the RF unit: paced delays and their calibration, the setup frame and the
// sample read.
#pragma once

#include <cstdint>

#include "link/ports.h"
#include "runtime/stop_flag.h"

namespace dsa98 {

class Clock;
class Console;
struct SweepSettings;

// The largest delayCount the calibration keeps: the frame waits 2 x delayCount passes, an int16.
inline constexpr int16_t kMaxDelayCount = 16383;

// Something to do at the end of every delay, when the program waits between two steps: the
// console shows there what a long sweep on the real clock has drawn so far.
struct AfterDelay {
  void (*call)(void* target) = nullptr;
  void* target = nullptr;
  void operator()() const {
    if (call != nullptr) call(target);
  }
};

// What the link needs of the rest of the program, and nothing more.
struct LinkContext {
  Ports& ports;
  Clock& clock;
  // Looked at before every port access and every pass; once it is set the run ends as by the
  // break.
  const StopFlag& stop;
  int16_t delayCount;
  AfterDelay afterDelay{};
};

// The link over these ports with the console's break and this delay count. On the real clock the
// console shows at the end of each delay what a long sweep has drawn so far.
LinkContext LinkOf(Console& console, Ports& ports, Clock& clock, int16_t delayCount);

void Delay(const LinkContext& link, int16_t n);
// The passes of one second's worth of time of day: the delayCount that makes a Delay last the
// same on any machine.
int16_t CalibrateDelay(const LinkContext& link);
void SendByte(const LinkContext& link, int16_t value);
// The frame of the plan in the settings; each byte is read at the moment it is sent.
void SendSetupFrame(const LinkContext& link, const SweepSettings& s);
int16_t ReadSample(const LinkContext& link);

}  // namespace dsa98
