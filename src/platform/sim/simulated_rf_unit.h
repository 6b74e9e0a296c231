// The simulated RF unit behind the port (--rf sim).
//
// It reads the lines as the hardware would, through the line decoder it shares with its protocol
// checker (CheckedLines): each frame's ten bytes set the PLL start word, the step multiple, the
// attenuators and the band. After a frame each read start converts one sample at the current PLL frequency and
// steps the PLL by stepMultiple x 25 kHz; each rising clock edge of the read then presents the
// next of its 10 bits on status bit 2, most significant first. A read before any frame gives 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/ports.h"
#include "platform/sim/rf_response.h"
#include "platform/sim/scene.h"
#include "protocol/checked_lines.h"
#include "protocol/frame_layout.h"
#include "protocol/line_decoder.h"
#include "protocol/protocol_checker.h"

namespace dsa98 {

// What the last complete frame set.
struct UnitSettings {
  uint32_t pllStartWord = 0;  // in 25 kHz channels
  uint8_t stepMultiple = 0;
  uint8_t stepCountLow = 0;
  uint8_t attCs = 0;
  uint8_t attUv = 0;
  uint8_t bandByte = 0;
  FrameBytes bytes{};
  int band() const { return BandOf(bandByte); }
};

class SimulatedRfUnit final : public Ports {
 public:
  explicit SimulatedRfUnit(const Scene& scene);
  SimulatedRfUnit(const SimulatedRfUnit&) = delete;
  SimulatedRfUnit& operator=(const SimulatedRfUnit&) = delete;

  void WritePort(PortAddress port, uint8_t value) override;
  uint8_t ReadPort(PortAddress port) override;
  // Right after a read start the ten bits are answered at once, with the decoder and the checker
  // left as the thirty accesses leave them; anywhere else they are made one by one.
  int ReadSampleBits(SampleStatus& status, const StopFlag& stop) override;

  bool HasFrame() const { return lines_.lines().framesSeen() > 0; }
  const UnitSettings& settings() const { return settings_; }
  // The RF frequency the next read start converts at.
  double NextFrequencyMHz() const;
  const ProtocolChecker& checker() const { return lines_.checker(); }
  // What the checker saw, for the end of the run; empty when nothing.
  std::string ProtocolSummary() const { return lines_.checker().Summary(); }

 private:
  // The decoder's events the unit acts on.
  struct Receiver : LineEvents {
    explicit Receiver(SimulatedRfUnit& u) : unit(u) {}
    SimulatedRfUnit& unit;
    void FrameEnded(const FrameBytes& bytes) { unit.TakeFrame(bytes); }
    void ReadStarted() { unit.ConvertSample(); }
    void BitPresented(int bit) { unit.status_ = StatusOf((unit.sample_ >> bit) & 1); }
  };

  void TakeFrame(const FrameBytes& bytes);
  // A read start: one conversion, computed once for all ten bits.
  void ConvertSample();
  // The frequency terms of the conversion at step_.
  RfResponse::Terms TermsOfStep();

  RfResponse response_;
  CheckedLines lines_;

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

  uint16_t sample_ = 0;  // the sample of the read in progress
  uint8_t status_ = 0;   // the status port: the bit last presented
};

}  // namespace dsa98
