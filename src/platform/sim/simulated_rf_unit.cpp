#include "platform/sim/simulated_rf_unit.h"

#include "model/sweep_settings.h"

namespace dsa98 {

namespace {

double IfOffsetMHz(int band) { return band == 1 ? 480.0 : 1400.0; }

}  // namespace

SimulatedRfUnit::SimulatedRfUnit(const Scene& scene) : response_(scene) {}

void SimulatedRfUnit::WritePort(uint16_t port, uint8_t value) {
  checker_.JudgeWrite(port, value);
  if (port != kDataPort) return;
  Receiver receiver(*this);
  BothEvents events(checker_, receiver);
  lines_.Write(value, events);
}

uint8_t SimulatedRfUnit::ReadPort(uint16_t port) {
  checker_.JudgeRead(port, port == kStatusPort && lines_.Read());
  return port == kStatusPort ? status_ : 0xFF;
}

int SimulatedRfUnit::ReadSampleBits(SampleStatus& status, const std::atomic<bool>& breakRequested) {
  // The accesses take no time here, so one look at the break stands for the thirty: a break
  // comes before all of them or after them.
  if (breakRequested.load(std::memory_order_relaxed)) return 0;
  Receiver receiver(*this);
  BothEvents events(checker_, receiver);
  // The program's bit pairs, read right after the read start, are changes the checker has nothing
  // to say about and reads that each take a presented bit: the decoder's events are all it needs.
  if (!lines_.ReadAllBits(events)) return Ports::ReadSampleBits(status, breakRequested);
  for (size_t k = 0; k < status.size(); ++k)
    status[k] = static_cast<uint8_t>(((sample_ >> (status.size() - 1 - k)) & 1) * kSampleBit);
  return kSampleBitAccesses;
}

void SimulatedRfUnit::ConvertSample() {
  if (HasFrame()) {
    sample_ = response_.Convert(TermsOfStep(), settings_.attCs, settings_.attUv);
    ++step_;
  } else {
    sample_ = 0;  // not tuned yet
  }
  status_ = 0;
}

void SimulatedRfUnit::TakeFrame(const FrameBytes& b) {
  settings_.bytes = b;
  settings_.pllStartWord = (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
  settings_.stepMultiple = b[4];
  settings_.stepCountLow = b[5];
  settings_.attCs = b[7];
  settings_.attUv = b[8];
  settings_.bandByte = b[9];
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
