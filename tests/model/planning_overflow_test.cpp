// The planning's single-precision steps end the run with the overflow error where a result leaves
// the single range, at the step that overflows, not at a later one.
#include <gtest/gtest.h>

#include "runtime/program_end.h"
#include "model/planning.h"

namespace dsa98 {
namespace {

int16_t FatalCodeOfQuantising(float center) {
  SweepSettings s;
  s.centerMHz = center;
  s.spanRequestMHz = 100;
  ChooseBand(s);
  try {
    QuantiseSpan(s);
  } catch (const FatalErrorSignal& error) {
    return CodeNumber(error.code);
  }
  return 0;
}

TEST(PlanningOverflow, CenterWhoseGridChannelLeavesTheSingleRangeIsError6) {
  struct Case {
    float center;
    int16_t code;
  };
  // 8.5E+36 / 0.025 is still a single; 1E+37 / 0.025 is not. Either sign.
  for (const Case& c : {Case{8.0e36f, 0}, Case{1.0e37f, 6}, Case{-1.0e37f, 6}, Case{3.0e38f, 6}})
    EXPECT_EQ(FatalCodeOfQuantising(c.center), c.code) << "centre " << c.center;
}

TEST(PlanningOverflow, LargeButHoldableCenterIsTheInt32ErrorOfThePllWord) {
  SweepSettings s;
  s.centerMHz = 1.0e30f;
  s.spanRequestMHz = 100;
  ChooseBand(s);
  QuantiseSpan(s);
  ChooseStepCount(s);
  try {
    PlanSweep(s);
    FAIL() << "no fatal error";
  } catch (const FatalErrorSignal& error) {
    EXPECT_EQ(error.code, FatalCode::Overflow);
  }
}

}  // namespace
}  // namespace dsa98
