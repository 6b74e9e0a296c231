#include "platform/port/port_vcd.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace dsa98 {

namespace {

// Identifier codes of the four wires.
constexpr char kIdData = 'd';
constexpr char kIdClock = 'c';
constexpr char kIdFrame = 'f';
constexpr char kIdSample = 's';

}  // namespace

PortVcd::PortVcd(Ports& inner, Clock& clock, TraceWriter& out) : inner_(inner), clock_(clock), out_(out) {
  Header();
}

void PortVcd::Header() {
  out_.Append(
      "$version dsa98 port trace $end\n"
      "$timescale 1ns $end\n"
      "$scope module rf_link $end\n"
      "$var wire 1 d D $end\n"
      "$var wire 1 c C $end\n"
      "$var wire 1 f F $end\n"
      "$var wire 1 s SAMPLE $end\n"
      "$upscope $end\n"
      "$enddefinitions $end\n");
}

void PortVcd::WritePort(uint16_t port, uint8_t value) {
  inner_.WritePort(port, value);
  if (port == kDataPort) Record(value & (kLineData | kLineClock | kLineFrame), sample_);
}

uint8_t PortVcd::ReadPort(uint16_t port) {
  uint8_t value = inner_.ReadPort(port);
  if (port == kStatusPort) Record(lines_, (value & kSampleBit) ? 1 : 0);
  return value;
}

void PortVcd::Record(int lines, int sample) {
  const int64_t now = clock_.Nanoseconds();
  // The longest step: "#", 19 digits and a newline, then the four wires, or the start of the dump.
  char text[96];
  char* at = text;
  auto stamp = [&](int64_t time) {
    *at++ = '#';
    at = std::to_chars(at, text + sizeof text, time).ptr;
    *at++ = '\n';
  };
  auto change = [&](bool level, char id) {
    *at++ = level ? '1' : '0';
    *at++ = id;
    *at++ = '\n';
  };
  auto put = [&](std::string_view words) { at = std::copy(words.begin(), words.end(), at); };
  if (!started_) {
    started_ = true;
    lastTime_ = now < 0 ? 0 : now;
    stamp(lastTime_);
    put("$dumpvars\n");
    change(lines & kLineData, kIdData);
    change(lines & kLineClock, kIdClock);
    change(lines & kLineFrame, kIdFrame);
    change(sample != 0, kIdSample);
    put("$end\n");
  } else {
    const int changed = lines ^ lines_;
    if (changed == 0 && sample == sample_) return;
    lastTime_ = now > lastTime_ ? now : lastTime_ + 1;
    stamp(lastTime_);
    if (changed & kLineData) change(lines & kLineData, kIdData);
    if (changed & kLineClock) change(lines & kLineClock, kIdClock);
    if (changed & kLineFrame) change(lines & kLineFrame, kIdFrame);
    if (sample != sample_) change(sample != 0, kIdSample);
  }
  lines_ = lines;
  sample_ = sample;
  out_.Append(std::string_view(text, static_cast<size_t>(at - text)));
}

}  // namespace dsa98
