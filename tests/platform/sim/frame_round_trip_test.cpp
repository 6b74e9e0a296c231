// The setup frame from the link's encoder through the simulated unit's decoder and the protocol
// checker: what the settings send is what the unit takes, and the checker passes it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "link/link.h"
#include "model/sweep_settings.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "protocol/frame_layout.h"
#include "protocol/protocol_checker.h"
#include "support/console_fakes.h"

namespace dsa98 {
namespace {

struct PlanCase {
  const char* name;
  int16_t pllByteHigh, pllByteMid, pllByteLow;
  int16_t stepMultiple, stepCount;
  int16_t attCs, attUv;
  int16_t band;
};

// The unit's side of one frame, sent from the lines at rest as the sweep sends it.
struct FrameThroughTheUnit {
  explicit FrameThroughTheUnit(const PlanCase& plan) {
    settings.pllByteHigh = plan.pllByteHigh;
    settings.pllByteMid = plan.pllByteMid;
    settings.pllByteLow = plan.pllByteLow;
    settings.stepMultiple = plan.stepMultiple;
    settings.stepCount = plan.stepCount;
    settings.attCs = plan.attCs;
    settings.attUv = plan.attUv;
    settings.autoStep = 1;
    settings.band = plan.band;
    unit.WritePort(DataPort, LinesIdle);
  }
  LinkContext Link() { return LinkContext{unit, clock, noBreak, 4}; }

  SweepSettings settings;
  testing::InstantClock clock;
  const StopFlag noBreak;
  SimulatedRfUnit unit{DefaultScene()};
};

class FrameRoundTrip : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FrameRoundTrip, TheUnitTakesTheLowBytesOfTheSettingsAndTheCheckerPassesThem) {
  const PlanCase& plan = GetParam();
  FrameThroughTheUnit frame(plan);
  SendSetupFrame(frame.Link(), frame.settings);
  const UnitSettings& taken = frame.unit.settings();
  ASSERT_TRUE(frame.unit.HasFrame());
  const uint32_t word = (uint32_t(plan.pllByteHigh & 255) << 16) | (uint32_t(plan.pllByteMid & 255) << 8) |
                        uint32_t(plan.pllByteLow & 255);
  EXPECT_EQ(taken.pllStartWord, word);
  EXPECT_EQ(taken.stepMultiple, plan.stepMultiple & 255);
  EXPECT_EQ(taken.stepCountLow, plan.stepCount & 255);
  EXPECT_EQ(taken.attCs, plan.attCs & 255);
  EXPECT_EQ(taken.attUv, plan.attUv & 255);
  EXPECT_EQ(taken.bandByte, 2 + plan.band);
  EXPECT_EQ(taken.band(), plan.band);
  // The bytes in the order sent, at the positions the layout names.
  const FrameBytes sent = {uint8_t(plan.pllByteHigh & 255), uint8_t(plan.pllByteMid & 255),
                           uint8_t(plan.pllByteLow & 255),  0x9F,
                           uint8_t(plan.stepMultiple & 255), uint8_t(plan.stepCount & 255),
                           1,                                uint8_t(plan.attCs & 255),
                           uint8_t(plan.attUv & 255),        uint8_t(2 + plan.band)};
  EXPECT_EQ(taken.bytes, sent);
  EXPECT_EQ(PllStartWordOf(taken.bytes), word);
  EXPECT_EQ(taken.bytes[MarkerByte], kFrameMarker);
  EXPECT_EQ(taken.bytes[OneByte], kFrameOne);
  EXPECT_EQ(taken.bytes[BandByte], kBandBytes[static_cast<size_t>(plan.band)]);
  EXPECT_EQ(frame.unit.checker().Total(), 0) << frame.unit.ProtocolSummary();
  EXPECT_EQ(frame.unit.checker().framesSeen(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, FrameRoundTrip,
    ::testing::Values(
        // 500 MHz, span 100: word 38000 (450 + 500 = 950 MHz in 25 kHz channels)
        PlanCase{"Band0Span100", 0, 148, 112, 2, 2000, 20, 10, 0},
        // 1500 MHz, span 100: word 77200
        PlanCase{"Band1Span100", 1, 45, 144, 2, 2000, 20, 13, 1},
        // zero span: step 0, 500 steps go out as 244
        PlanCase{"ZeroSpan", 1, 33, 16, 0, 500, 20, 10, 0},
        // the widest span: 20000 steps at 4 channels
        PlanCase{"WidestSpan", 0, 90, 240, 4, 20000, 0, 0, 1},
        // every bit of the word set, and every bit clear
        PlanCase{"WordAllOnes", 255, 255, 255, 1, 255, 255, 255, 1},
        PlanCase{"WordZero", 0, 0, 0, 1, 256, 0, 0, 0},
        // values beyond a byte send their low eight bits, a negative one its two's complement
        PlanCase{"AttenuatorsBeyondAByte", 0, 148, 112, 2, 2000, 300, -1, 0},
        PlanCase{"AttenuatorAtTheInt16Limits", 0, 148, 112, 2, 2000, 32767, -32768, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame whose constant bytes are not the program's, sent with the link's own byte encoder: the
// unit still takes it, and the checker names the bytes.
TEST(FrameRoundTrip, AFrameWithOtherConstantsIsTakenAndReported) {
  FrameThroughTheUnit frame(PlanCase{"", 0, 148, 112, 2, 2000, 20, 10, 0});
  const LinkContext link = frame.Link();
  for (uint8_t lines : {LinesFrameStart, LinesData}) frame.unit.WritePort(DataPort, lines);
  for (int16_t byte : {0, 148, 112, 0x9E, 2, 208, 1, 20, 10, 4}) SendByte(link, byte);
  frame.unit.WritePort(DataPort, LinesIdle);
  EXPECT_EQ(frame.unit.settings().pllStartWord, 38000u);
  EXPECT_EQ(frame.unit.checker().Count(ProtocolChecker::BadFrame), 1);
  EXPECT_EQ(frame.unit.checker().Total(), 1);
  ASSERT_EQ(frame.unit.checker().FirstMessages().size(), 1u);
  EXPECT_EQ(frame.unit.checker().FirstMessages()[0],
            "frame 1 has the constant bytes 9E, 01 and band byte 04 (9F, 01, 02 or 03 expected)");
}

}  // namespace
}  // namespace dsa98
