// The bit-serial link to the RF unit: line values, paced delays and their calibration, the setup
// frame and the sample read.
#pragma once

#include <cstdint>

namespace dsa98 {

struct Program;

// Every byte written to the data port is 8 + 4F + 2C + D (frame, clock and data lines). The data
// line is inverted on the wire: D = 0 sends a 1 bit.
inline constexpr uint8_t kLineData = 1;
inline constexpr uint8_t kLineClock = 2;
inline constexpr uint8_t kLineFrame = 4;
inline constexpr uint8_t kLineAlways = 8;

// The five values the program writes, and nothing else.
inline constexpr uint8_t LinesClockLow = 8;       // C=0 D=0: a 1 bit's second write, read start, a received bit's first half
inline constexpr uint8_t LinesClockLowData = 9;   // C=0 D=1: a 0 bit's second write
inline constexpr uint8_t LinesIdle = 10;          // C=1 D=0: rest, a 1 bit's first write, a received bit's second half
inline constexpr uint8_t LinesData = 11;          // C=1 D=1: a 0 bit's first write, after every byte, end of the pulse
inline constexpr uint8_t LinesFrameStart = 15;    // F=1 C=1 D=1: the frame-start pulse

// The largest delayCount the calibration keeps: the frame waits 2 x delayCount passes, an int16.
inline constexpr int16_t kMaxDelayCount = 16383;

void Delay(Program& p, int16_t n);
void CalibrateDelay(Program& p);
void SendByte(Program& p, int16_t value);
void SendSetupFrame(Program& p);
int16_t ReadSample(Program& p);

}  // namespace dsa98
