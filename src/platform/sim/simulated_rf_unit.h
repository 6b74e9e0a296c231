// The simulated RF unit behind the port (--rf sim).
//
// It decodes the lines as the hardware would. The frame line's pulse starts a frame; during a
// frame each falling clock edge takes one bit, the inverted data line (D = 0 is a 1 bit), most
// significant first; ten bytes set the PLL start word, the step multiple, the attenuators and the
// band. After a frame each read start (a falling clock edge with the data line low while no sample
// is being shifted out) converts one sample at the current PLL frequency and steps the PLL by
// stepMultiple x 25 kHz; each rising clock edge then presents the next of its 10 bits on status
// bit 2, most significant first. The falling edges between the bits of a read are no read starts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/ports.h"
#include "platform/port/protocol_checker.h"
#include "platform/sim/rf_response.h"
#include "platform/sim/scene.h"

namespace dsa98 {

// What the last complete frame set.
struct UnitSettings {
  uint32_t pllStartWord = 0;  // bytes 1-3, in 25 kHz channels
  uint8_t stepMultiple = 0;   // byte 5
  uint8_t stepCountLow = 0;   // byte 6
  uint8_t attCs = 0;          // byte 8
  uint8_t attUv = 0;          // byte 9
  uint8_t bandByte = 0;       // byte 10: 2 + band
  std::array<uint8_t, 10> bytes{};
  int band() const { return bandByte & 1; }
};

class SimulatedRfUnit final : public Ports {
 public:
  explicit SimulatedRfUnit(const Scene& scene);

  void WritePort(uint16_t port, uint8_t value) override;
  uint8_t ReadPort(uint16_t port) override;

  bool HasFrame() const { return haveFrame_; }
  const UnitSettings& settings() const { return settings_; }
  // The RF frequency the next read start converts at.
  double NextFrequencyMHz() const;
  const ProtocolChecker& checker() const { return checker_; }
  // What the checker saw, for the end of the run; empty when nothing.
  std::string ProtocolSummary() const { return checker_.Summary(); }

 private:
  // Every write but the bit pairs of a read: the checker, the decoding, then bitPairNext_.
  [[gnu::noinline]] void OtherWrite(uint16_t port, uint8_t value);
  void DecodeLines(uint8_t value);
  // Every read but those of a presented bit.
  [[gnu::noinline]] uint8_t OtherRead(uint16_t port);
  void FallingEdge(uint8_t lines);
  void RisingEdge() {
    if (!shifting_) return;
    status_ = static_cast<uint8_t>(((sample_ >> nextBit_) & 1) * kSampleBit);
    if (--nextBit_ < 0) shifting_ = false;
  }
  void EndFrame();
  // The frequency terms of the conversion at step_.
  RfResponse::Terms TermsOfStep();

  RfResponse response_;
  ProtocolChecker checker_;
  uint8_t lines_ = 10;  // taken as at rest before the first write

  bool inFrame_ = false;
  int frameBits_ = 0;
  uint32_t frameShift_ = 0;
  std::array<uint8_t, 10> frameBytes_{};
  bool haveFrame_ = false;
  UnitSettings settings_{};
  int64_t step_ = 0;  // samples converted since the frame

  // The terms of steps 0, 1, ... of the frame settings that fix the frequencies, kept for the
  // sweeps after the first; up to kKeptSteps of them.
  struct StepsKey {
    uint32_t pllStartWord = 0;
    uint8_t stepMultiple = 0;
    int band = -1;  // no frame yet
    friend bool operator==(const StepsKey&, const StepsKey&) = default;
  };
  static constexpr uint64_t kKeptSteps = 1 << 16;
  StepsKey stepsKey_{};
  std::vector<RfResponse::Terms> stepTerms_;

  bool shifting_ = false;
  int nextBit_ = 0;  // 9 .. 0
  uint16_t sample_ = 0;
  uint8_t status_ = 0;
  // While a sample is shifted out and the lines are at 8..11: the write that moves the clock
  // line alone, the next half of a bit pair. kNoValue otherwise.
  static constexpr uint16_t kNoValue = 0x100;  // no byte equals it
  uint16_t bitPairNext_ = kNoValue;
};

}  // namespace dsa98
