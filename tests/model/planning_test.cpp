/*
 * Runs the sweep planning functions on a SweepSettings and checks the values they leave in it. The
 * calls go in one order, ChooseBand, QuantiseSpan, ChooseStepCount, PlanSweep, and pass their
 * results on through the fields of that struct, so a wrong early step shows in the later fields.
 * Tables of cases pin whole plans, the span classes and the centre grid; the single tests take
 * zero, negative and repeated requests and the zero step count that ends in a fatal error.
 */
#include "model/planning.h"

#include <gtest/gtest.h>

#include "runtime/program_end.h"
#include "support/case_names.h"

namespace dsa98 {
namespace {

// A centre and span as entered, planned the way the main cycle plans every sweep.
SweepSettings Planned(float center, float request, int16_t stepMultipleBefore = 0) {
  SweepSettings s;
  s.centerMHz = center;
  s.spanRequestMHz = request;
  // Plays the multiple left by an earlier plan. A negative request keeps it and a zero request
  // replaces it, so both are tested with a value other than 0.
  s.stepMultiple = stepMultipleBefore;
  ChooseBand(s);
  QuantiseSpan(s);
  ChooseStepCount(s);
  PlanSweep(s);
  return s;
}

// The rows fill this by position: two inputs, then the expected fields. A field added or moved
// here shifts the values of every row.
struct WorkedExample {
  float center, request;
  int16_t band;
  float ifOffset, span;
  int16_t stepMultiple, stepCount;
  float step, start, stop, centerAfter, pllStartWord;
  int16_t high, mid, low;
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, GiveThePlanAndThePllBytes) {
  const WorkedExample& e = GetParam();
  const SweepSettings s = Planned(e.center, e.request);
  EXPECT_EQ(s.band, e.band);
  EXPECT_EQ(s.ifOffsetMHz, e.ifOffset);
  EXPECT_EQ(s.spanMHz, e.span);
  EXPECT_EQ(s.spanRequestMHz, e.span);
  EXPECT_EQ(s.stepMultiple, e.stepMultiple);
  EXPECT_EQ(s.stepCount, e.stepCount);
  // Values worked out by float arithmetic may differ by a few units in the last place; the fields
  // above are compared exactly.
  EXPECT_FLOAT_EQ(s.stepMHz, e.step);
  EXPECT_FLOAT_EQ(s.startMHz, e.start);
  EXPECT_FLOAT_EQ(s.stopMHz, e.stop);
  EXPECT_FLOAT_EQ(s.centerMHz, e.centerAfter);
  EXPECT_EQ(s.pllStartWord, e.pllStartWord);
  // The remainder needs an integer, though the field holds a float. 74000 leaves 8464; 45938 is
  // below 65536 and stays as it is.
  EXPECT_EQ(s.pllLow16, static_cast<float>(static_cast<int32_t>(e.pllStartWord) % 65536));
  EXPECT_EQ(s.pllByteHigh, e.high);
  EXPECT_EQ(s.pllByteMid, e.mid);
  EXPECT_EQ(s.pllByteLow, e.low);
}

INSTANTIATE_TEST_SUITE_P(
    Planning, WorkedExamples,
    ::testing::Values(
        WorkedExample{500, 100, 0, 1400, 100, 2, 2000, 0.05f, 450, 550, 500, 74000, 1, 33, 16},
        WorkedExample{1500, 100, 1, 480, 100, 2, 2000, 0.05f, 1450, 1550, 1500, 77200, 1, 45, 144},
        WorkedExample{1200, 12.4f, 1, 480, 12.5f, 1, 500, 0.025f, 1193.75f, 1206.25f, 1200, 66950, 1, 5, 134},
        WorkedExample{800, 0, 0, 1400, 0, 0, 500, 0, 800, 800, 800, 88000, 1, 87, 192},
        WorkedExample{123.4567f, 777, 0, 1400, 750, 4, 7500, 0.1f, -251.55f, 498.45f, 123.45f, 45938, 0, 179,
                      114}),
    [](const auto& info) {
      return "Centre" + testing::NumberName(info.param.center) + "_Span" + testing::NumberName(info.param.request);
    });

struct SpanCase {
  float request;
  float span;  // also the request written back
  int16_t stepMultiple, stepCount;
};

class SpanClasses : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanClasses, QuantiseTheRequestAndCountTheSteps) {
  const SpanCase& c = GetParam();
  const SweepSettings s = Planned(500, c.request);
  EXPECT_EQ(s.spanMHz, c.span) << "request " << c.request;
  EXPECT_EQ(s.spanRequestMHz, c.span) << "request " << c.request;
  EXPECT_EQ(s.stepMultiple, c.stepMultiple) << "request " << c.request;
  EXPECT_EQ(s.stepCount, c.stepCount) << "request " << c.request;
}

// The count is the span divided by multiple * 0.025 MHz. 499.49 rounds to 499, is cut to 450 and
// gives 450 / 0.05 = 9000 steps; 499.5 rounds to 500 but keeps multiple 2, hence 10000 steps where
// a request of 500 has 5000.
INSTANTIATE_TEST_SUITE_P(
    Planning, SpanClasses,
    ::testing::Values(SpanCase{12.49f, 12.5f, 1, 500}, SpanCase{24.99f, 12.5f, 1, 500}, SpanCase{0.001f, 12.5f, 1, 500},
                      SpanCase{25, 25, 1, 1000}, SpanCase{49.49f, 25, 1, 1000},
                      // The class is chosen before the rounding: 49.5 keeps the 25 kHz step.
                      SpanCase{49.5f, 50, 1, 2000}, SpanCase{50, 50, 2, 1000},
                      // The rounded request is cut down to the 50 MHz grid, not rounded to it.
                      SpanCase{75, 50, 2, 1000}, SpanCase{499.49f, 450, 2, 9000}, SpanCase{499.5f, 500, 2, 10000},
                      SpanCase{500, 500, 4, 5000}, SpanCase{525, 500, 4, 5000}, SpanCase{1600, 1600, 4, 16000},
                      // Larger requests are held at the largest span the sample store holds.
                      SpanCase{1600.4f, 1600, 4, 16000}, SpanCase{1620, 1600, 4, 16000},
                      SpanCase{1999.5f, 1600, 4, 16000}, SpanCase{5000, 1600, 4, 16000},
                      SpanCase{1.0e30f, 1600, 4, 16000}, SpanCase{0, 0, 0, 500}),
    [](const auto& info) { return "Request" + testing::NumberName(info.param.request); });

TEST(Planning, LargestSpanStepsByOneHundredKilohertz) {
  const SweepSettings s = Planned(800, 1600);
  EXPECT_FLOAT_EQ(s.stepMHz, 0.1f);
  EXPECT_EQ(s.startMHz, 0.0f);
  EXPECT_EQ(s.stopMHz, 1600.0f);
}

TEST(Planning, ZeroSpanStaysOnTheCenter) {
  const SweepSettings s = Planned(433.92f, 0, 4);
  EXPECT_EQ(s.stepMultiple, 0);
  EXPECT_EQ(s.stepCount, 500);
  EXPECT_EQ(s.stepMHz, 0.0f);
  // Compared with the planned centre, not the entry: 433.92 lies off the 0.025 MHz grid and moves
  // to 433.925.
  EXPECT_EQ(s.startMHz, s.centerMHz);
  EXPECT_EQ(s.stopMHz, s.centerMHz);
}

TEST(Planning, NegativeRequestKeepsTheStepClassAndTheRequest) {
  // The multiple of 2 survives, so the count takes the sign of the span: -100 / 0.05 = -2000.
  SweepSettings s = Planned(500, -100, 2);
  EXPECT_EQ(s.spanRequestMHz, -100.0f);
  EXPECT_EQ(s.stepMultiple, 2);
  EXPECT_EQ(s.spanMHz, -100.0f);
  EXPECT_EQ(s.stepCount, -2000);

  // With a multiple of 0 left over there is no step to divide by, and the count is the 500 of a
  // zero span.
  s = Planned(500, -100, 0);
  EXPECT_EQ(s.spanRequestMHz, -100.0f);
  EXPECT_EQ(s.stepMultiple, 0);
  EXPECT_EQ(s.stepCount, 500);
}

// Parameter entry rejects negative spans, so this plan is never reached from the keyboard; should
// it be, the zero step count ends the run with the division error instead of dividing by zero.
TEST(Planning, ZeroStepCountIsTheDivisionError) {
  // The steps are called one by one, not through Planned, so that the zero count can be checked
  // before PlanSweep throws. The multiple must not be 0 here, or the count would be 500.
  SweepSettings s;
  s.centerMHz = 500;
  s.spanRequestMHz = -0.01f;
  s.stepMultiple = 2;
  ChooseBand(s);
  QuantiseSpan(s);
  ChooseStepCount(s);
  EXPECT_EQ(s.spanMHz, 0.0f);
  ASSERT_EQ(s.stepCount, 0);
  try {
    PlanSweep(s);
    FAIL() << "no fatal error";
  } catch (const FatalErrorSignal& error) {
    EXPECT_EQ(error.code, FatalCode::DivisionByZero);
  }
}

struct CenterCase {
  float entered;
  int16_t band;
  float ifOffset;
  float planned;
};

class CenterGrid : public ::testing::TestWithParam<CenterCase> {};

TEST_P(CenterGrid, BandFromTheEntryThenTheNearestGridPoint) {
  const CenterCase& c = GetParam();
  const SweepSettings s = Planned(c.entered, 100);
  EXPECT_EQ(s.band, c.band);
  EXPECT_EQ(s.ifOffsetMHz, c.ifOffset);
  EXPECT_FLOAT_EQ(s.centerMHz, c.planned);
}

// The grid is 0.025 MHz: 123.4567 is 4938.27 units and goes to 4938, which is 123.45. 999.99 lands
// on 1000 but keeps band 0 and its offset of 1400, while an entry of 1000 gets band 1.
INSTANTIATE_TEST_SUITE_P(Planning, CenterGrid,
                         ::testing::Values(CenterCase{123.4567f, 0, 1400, 123.45f},
                                           // Halfway between two grid points goes upward.
                                           CenterCase{123.4625f, 0, 1400, 123.475f},
                                           // The band is chosen on the centre as entered.
                                           CenterCase{999.99f, 0, 1400, 1000.0f}, CenterCase{1000, 1, 480, 1000},
                                           CenterCase{0, 0, 1400, 0}),
                         [](const auto& info) { return "Entered" + testing::NumberName(info.param.entered); });

// A planned request must survive being planned again: 777 becomes 750 in the first round, and the
// second round has to leave 750 and its 7500 steps alone.
TEST(Planning, RequestIsQuantisedOnlyOnce) {
  SweepSettings s = Planned(500, 777);
  QuantiseSpan(s);
  ChooseStepCount(s);
  PlanSweep(s);
  EXPECT_EQ(s.spanRequestMHz, 750.0f);
  EXPECT_EQ(s.stepCount, 7500);
}

}  // namespace
}  // namespace dsa98
