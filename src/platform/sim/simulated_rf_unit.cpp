#include "platform/sim/simulated_rf_unit.h"

#include "model/sweep_settings.h"

namespace dsa98 {

namespace {

double IfOffsetMHz(int band) { return kIfOffsetMHz[band == 1 ? 1 : 0]; }

}  // namespace

SimulatedRfUnit::SimulatedRfUnit(const Scene& scene) : response_(scene) {}

void SimulatedRfUnit::WritePort(PortAddress port, uint8_t value) {
  Receiver receiver(*this);
  lines_.Write(port, value, receiver);
}

uint8_t SimulatedRfUnit::ReadPort(PortAddress port) {
  lines_.Read(port);
  return port == StatusPort ? status_ : 0xFF;
}

int SimulatedRfUnit::ReadSampleBits(SampleStatus& status, const StopFlag& stop) {
  // The accesses take no time here, so one look at the break stands for the thirty: a break
  // comes before all of them or after them.
  if (stop.Requested()) return 0;
  Receiver receiver(*this);
  if (!lines_.ReadAllBits(receiver)) return Ports::ReadSampleBits(status, stop);
  for (size_t k = 0; k < status.size(); ++k) status[k] = StatusOf((sample_ >> (status.size() - 1 - k)) & 1);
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
  settings_.pllStartWord = PllStartWordOf(b);
  settings_.stepMultiple = b[StepMultipleByte];
  settings_.stepCountLow = b[StepCountByte];
  settings_.attCs = b[AttCsByte];
  settings_.attUv = b[AttUvByte];
  settings_.bandByte = b[BandByte];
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
