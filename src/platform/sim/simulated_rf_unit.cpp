#include "platform/sim/simulated_rf_unit.h"

#include "link/link.h"

namespace dsa98 {

namespace {

constexpr double kChannelMHz = 0.025;

double IfOffsetMHz(int band) { return band == 1 ? 480.0 : 1400.0; }

}  // namespace

SimulatedRfUnit::SimulatedRfUnit(const Scene& scene) : response_(scene) {}

void SimulatedRfUnit::WritePort(uint16_t port, uint8_t value) {
  // The bit pairs of a sample read, twenty writes of every read, take this short path: only the
  // clock line moves, so the rising edge presents the next bit and the falling edge between two
  // bits does nothing. (No frame runs while a sample is shifted out.)
  if (port == kDataPort && value == bitPairNext_ && checker_.OnReadBitPair(value)) [[likely]] {
    lines_ = value;
    if (value & kLineClock) {
      RisingEdge();
      if (!shifting_) {
        bitPairNext_ = kNoValue;
        return;
      }
    }
    bitPairNext_ = value ^ kLineClock;
    return;
  }
  // A repeated level (the 10 that opens a read, the 8 that follows the read start) changes no
  // line, so the unit has nothing to decode.
  if (port == kDataPort && value == lines_ && checker_.OnRepeat(value)) return;
  OtherWrite(port, value);
}

void SimulatedRfUnit::OtherWrite(uint16_t port, uint8_t value) {
  checker_.OnWrite(port, value);
  if (port == kDataPort) DecodeLines(value);
  bitPairNext_ = shifting_ && (lines_ & ~3) == kLineAlways ? static_cast<uint16_t>(lines_ ^ kLineClock) : kNoValue;
}

void SimulatedRfUnit::DecodeLines(uint8_t value) {
  const uint8_t changed = lines_ ^ value;
  lines_ = value;
  if (changed == 0) return;
  if ((changed & kLineFrame) && (value & kLineFrame)) {
    inFrame_ = true;
    frameBits_ = 0;
    shifting_ = false;
  }
  if (changed & kLineClock) {
    if (value & kLineClock) {
      RisingEdge();
    } else if (inFrame_ || !shifting_) {  // the falling edges between the bits of a read do nothing
      FallingEdge(value);
    }
  }
}

uint8_t SimulatedRfUnit::ReadPort(uint16_t port) {
  // The read that follows a rising edge of a sample read: nothing for the checker to report.
  if (port == kStatusPort && checker_.OnBitRead()) [[likely]]
    return status_;
  return OtherRead(port);
}

uint8_t SimulatedRfUnit::OtherRead(uint16_t port) {
  checker_.OnRead(port);
  return port == kStatusPort ? status_ : 0xFF;
}

void SimulatedRfUnit::FallingEdge(uint8_t lines) {
  if (inFrame_) {
    frameShift_ = (frameShift_ << 1) | ((lines & kLineData) ? 0u : 1u);
    ++frameBits_;
    if ((frameBits_ & 7) == 0) frameBytes_[(frameBits_ >> 3) - 1] = static_cast<uint8_t>(frameShift_);
    if (frameBits_ == 80) EndFrame();
    return;
  }
  if (shifting_ || (lines & kLineData)) return;
  // A read start: one conversion, computed once for all ten bits.
  if (haveFrame_) {
    sample_ = response_.Convert(TermsOfStep(), settings_.attCs, settings_.attUv);
    ++step_;
  } else {
    sample_ = 0;  // not tuned yet
  }
  shifting_ = true;
  nextBit_ = 9;
  status_ = 0;
}

void SimulatedRfUnit::EndFrame() {
  inFrame_ = false;
  const auto& b = frameBytes_;
  settings_.bytes = b;
  settings_.pllStartWord = (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
  settings_.stepMultiple = b[4];
  settings_.stepCountLow = b[5];
  settings_.attCs = b[7];
  settings_.attUv = b[8];
  settings_.bandByte = b[9];
  haveFrame_ = true;
  step_ = 0;
  const StepsKey key{settings_.pllStartWord, settings_.stepMultiple, settings_.band()};
  if (!(key == stepsKey_)) {
    stepsKey_ = key;
    stepTerms_.clear();
  }
}

RfResponse::Terms SimulatedRfUnit::TermsOfStep() {
  // The frequency of a step, and with it the terms, follow from the frame alone; every sweep of
  // the same plan converts at the same frequencies again.
  const auto k = static_cast<uint64_t>(step_);
  if (k < stepTerms_.size()) return stepTerms_[k];
  const RfResponse::Terms terms = response_.TermsAt(NextFrequencyMHz(), settings_.band());
  if (k == stepTerms_.size() && k < kKeptSteps) stepTerms_.push_back(terms);
  return terms;
}

double SimulatedRfUnit::NextFrequencyMHz() const {
  double channel = static_cast<double>(settings_.pllStartWord) + static_cast<double>(step_) * settings_.stepMultiple;
  return channel * kChannelMHz - IfOffsetMHz(settings_.band());
}

}  // namespace dsa98
