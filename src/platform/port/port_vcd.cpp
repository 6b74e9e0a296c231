#include "platform/port/port_vcd.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#include "protocol/port_lines.h"
#include "protocol/sample_bits.h"

namespace dsa98 {

namespace {

// Identifier codes of the four wires.
constexpr char kIdData = 'd';
constexpr char kIdClock = 'c';
constexpr char kIdFrame = 'f';
constexpr char kIdSample = 's';

// One wire's new level: "1c\n".
char* Change(char* at, bool level, char id) {
  at[0] = level ? '1' : '0';
  at[1] = id;
  at[2] = '\n';
  return at + 3;
}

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

void PortVcd::WritePort(PortAddress port, uint8_t value) {
  inner_.WritePort(port, value);
  if (port == DataPort) Record(clock_.Nanoseconds(), value & kChangingLines, sample_);
}

uint8_t PortVcd::ReadPort(PortAddress port) {
  uint8_t value = inner_.ReadPort(port);
  if (port == StatusPort) Record(clock_.Nanoseconds(), lines_, SampleBitOf(value));
  return value;
}

int PortVcd::ReadSampleBits(SampleStatus& status, const StopFlag& stop) {
  if (clock_.IsReal()) return Ports::ReadSampleBits(status, stop);
  const int done = inner_.ReadSampleBits(status, stop);
  // The accesses in the order the transaction makes them, as far as it got, all at this time.
  const int64_t now = clock_.Nanoseconds();
  int k = 0;
  for (const uint8_t byte : status) {
    for (const PortAccess& access : kBitAccesses) {
      if (k++ == done) return done;
      if (access.kind == AccessKind::Write) {
        Record(now, access.value & kChangingLines, sample_);
      } else {
        Record(now, lines_, SampleBitOf(byte));
      }
    }
  }
  return done;
}

void PortVcd::Record(int64_t now, int lines, int sample) {
  if (!started_) {
    StartDump(now, lines, sample);
    return;
  }
  const int changed = lines ^ lines_;
  if (changed == 0 && sample == sample_) return;
  lastTime_ = now > lastTime_ ? now : lastTime_ + 1;
  const int changes = std::popcount(static_cast<unsigned>(changed)) + (sample != sample_ ? 1 : 0);
  SetStamp(lastTime_);
  // The step written straight into the trace: "#time", then a line for each wire that changed.
  char* at = out_.Claim(stampLength_ + static_cast<size_t>(3 * changes));
  const bool sampleChanged = sample != sample_;
  lines_ = lines;
  sample_ = sample;
  if (at == nullptr) return;
  std::memcpy(at, stamp_, stampLength_);
  at += stampLength_;
  if (changed & LineData) at = Change(at, lines & LineData, kIdData);
  if (changed & LineClock) at = Change(at, lines & LineClock, kIdClock);
  if (changed & LineFrame) at = Change(at, lines & LineFrame, kIdFrame);
  if (sampleChanged) Change(at, sample != 0, kIdSample);
}

void PortVcd::SetStamp(int64_t time) {
  // Within a sample read on the virtual clock the stamps go up by 1 ns: mostly only the last digit
  // of the last one changes.
  if (time == stampTime_ + 1 && stampLength_ > 0 && stamp_[stampLength_ - 2] != '9') [[likely]] {
    stampTime_ = time;
    ++stamp_[stampLength_ - 2];
    return;
  }
  NewStamp(time);
}

void PortVcd::NewStamp(int64_t time) {
  // One more than the last: the text counts up in place, unless a digit carries out of the number.
  if (time == stampTime_ + 1 && stampLength_ > 0) {
    stampTime_ = time;
    for (size_t k = stampLength_ - 2; k > 0; --k) {
      if (stamp_[k] != '9') {
        ++stamp_[k];
        return;
      }
      stamp_[k] = '0';
    }
  }
  stampTime_ = time;
  stamp_[0] = '#';
  char* end = std::to_chars(stamp_ + 1, stamp_ + sizeof stamp_ - 1, time).ptr;
  *end++ = '\n';
  stampLength_ = static_cast<size_t>(end - stamp_);
}

void PortVcd::StartDump(int64_t now, int lines, int sample) {
  started_ = true;
  lastTime_ = now < 0 ? 0 : now;
  lines_ = lines;
  sample_ = sample;
  std::string text = "#" + std::to_string(lastTime_) + "\n$dumpvars\n";
  char changes[12];
  char* at = Change(changes, lines & LineData, kIdData);
  at = Change(at, lines & LineClock, kIdClock);
  at = Change(at, lines & LineFrame, kIdFrame);
  at = Change(at, sample != 0, kIdSample);
  text.append(changes, at);
  text += "$end\n";
  out_.Append(text);
}

}  // namespace dsa98
