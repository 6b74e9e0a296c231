// The bit-serial link to the RF unit: line values, paced delays and their calibration, the setup
// frame and the sample read.
#pragma once

#include <cstdint>

namespace dsa98 {

struct Program;

// Every byte written to the data port is 8 + 4F + 2C + D (frame, clock and data lines).
inline constexpr uint8_t kLineData = 1;
inline constexpr uint8_t kLineClock = 2;
inline constexpr uint8_t kLineFrame = 4;
inline constexpr uint8_t LinesIdle = 10;        // C=1 D=0: rest, a 1 bit's first write, a received bit's second half
inline constexpr uint8_t LinesFrameStart = 15;  // F=1 C=1 D=1: the frame-start pulse

void Delay(Program& p, int16_t n);
void CalibrateDelay(Program& p);
void SendByte(Program& p, int16_t value);
void SendSetupFrame(Program& p);
int16_t ReadSample(Program& p);

}  // namespace dsa98
