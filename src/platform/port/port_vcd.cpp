#include "platform/port/port_vcd.h"

#include "link/link.h"

namespace dsa98 {

namespace {

// Identifier codes of the four wires.
constexpr char kIdData = 'd';
constexpr char kIdClock = 'c';
constexpr char kIdFrame = 'f';
constexpr char kIdSample = 's';

}  // namespace

PortVcd::PortVcd(Ports& inner, Clock& clock, std::ostream& out) : inner_(inner), clock_(clock), out_(out) {
  Header();
}

PortVcd::~PortVcd() { out_.flush(); }

void PortVcd::Header() {
  out_ << "$version dsa98 port trace $end\n"
          "$timescale 1ns $end\n"
          "$scope module rf_link $end\n"
          "$var wire 1 d D $end\n"
          "$var wire 1 c C $end\n"
          "$var wire 1 f F $end\n"
          "$var wire 1 s SAMPLE $end\n"
          "$upscope $end\n"
          "$enddefinitions $end\n";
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
  int64_t now = clock_.Nanoseconds();
  if (!started_) {
    started_ = true;
    lastTime_ = now < 0 ? 0 : now;
    lines_ = lines;
    sample_ = sample;
    out_ << '#' << lastTime_ << "\n$dumpvars\n" << ((lines & kLineData) ? '1' : '0') << kIdData << '\n'
         << ((lines & kLineClock) ? '1' : '0') << kIdClock << '\n' << ((lines & kLineFrame) ? '1' : '0') << kIdFrame
         << '\n' << (sample ? '1' : '0') << kIdSample << "\n$end\n";
    return;
  }
  int changed = lines ^ lines_;
  if (changed == 0 && sample == sample_) return;
  int64_t time = now > lastTime_ ? now : lastTime_ + 1;
  lastTime_ = time;
  out_ << '#' << time << '\n';
  auto change = [this](bool level, char id) {
    const char text[3] = {level ? '1' : '0', id, '\n'};
    out_.write(text, 3);
  };
  if (changed & kLineData) change(lines & kLineData, kIdData);
  if (changed & kLineClock) change(lines & kLineClock, kIdClock);
  if (changed & kLineFrame) change(lines & kLineFrame, kIdFrame);
  if (sample != sample_) change(sample != 0, kIdSample);
  lines_ = lines;
  sample_ = sample;
}

}  // namespace dsa98
