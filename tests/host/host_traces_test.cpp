// The hold and average traces against sequences of sweeps worked out by hand, and the reference
// trace on the columns of another plan.
#include "host/host_traces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dsa98 {
namespace {

// A sweep whose columns 0, 1 and 2 hold these levels and every other column -70.
LevelTrace Sweep(double a, double b, double c) {
  LevelTrace levels;
  levels.fill(-70);
  levels[0] = a, levels[1] = b, levels[2] = c;
  return levels;
}

const PlanKey kPlan{74000, 1400, 100, 2, 2000};

void ExpectFirst(const LevelTrace* trace, double a, double b, double c) {
  ASSERT_NE(trace, nullptr);
  EXPECT_DOUBLE_EQ((*trace)[0], a);
  EXPECT_DOUBLE_EQ((*trace)[1], b);
  EXPECT_DOUBLE_EQ((*trace)[2], c);
}

TEST(HostTracesTest, HoldsAndTheAverageOfTheLastThreeSweeps) {
  HostTraces traces(3);
  traces.Add(Sweep(-10, -20, -30), kPlan);
  traces.Toggle(TraceKind::MaxHold);
  traces.Toggle(TraceKind::MinHold);
  traces.Toggle(TraceKind::Average);
  // Each starts from the sweep before it was turned on.
  ExpectFirst(traces.trace(TraceKind::Average), -10, -20, -30);
  traces.Add(Sweep(-16, -14, -30), kPlan);
  traces.Add(Sweep(-13, -26, -33), kPlan);
  ExpectFirst(traces.trace(TraceKind::MaxHold), -10, -14, -30);
  ExpectFirst(traces.trace(TraceKind::MinHold), -16, -26, -33);
  ExpectFirst(traces.trace(TraceKind::Average), -13, -20, -31);
  EXPECT_EQ(traces.averaged(), 3);
  // The fourth sweep pushes the first out of the average: (-16 - 13 - 7) / 3 and so on.
  traces.Add(Sweep(-7, -20, -27), kPlan);
  ExpectFirst(traces.trace(TraceKind::Average), -12, -20, -30);
  EXPECT_EQ(traces.averaged(), 3);
  ExpectFirst(traces.trace(TraceKind::MaxHold), -7, -14, -27);
}

TEST(HostTracesTest, ATraceTurnedOnAgainStartsAfresh) {
  HostTraces traces(8);
  traces.Toggle(TraceKind::MaxHold);
  EXPECT_EQ(traces.trace(TraceKind::MaxHold), nullptr) << "on, but no sweep yet";
  EXPECT_TRUE(traces.shown(TraceKind::MaxHold));
  traces.Add(Sweep(-10, -10, -10), kPlan);
  traces.Add(Sweep(-40, -40, -40), kPlan);
  traces.Toggle(TraceKind::MaxHold);
  EXPECT_EQ(traces.trace(TraceKind::MaxHold), nullptr);
  traces.Toggle(TraceKind::MaxHold);
  ExpectFirst(traces.trace(TraceKind::MaxHold), -40, -40, -40);
}

// The levels are the input's, so only other frequencies (centre, span, band) start the traces
// afresh, and Add says so when one that was on did.
TEST(HostTracesTest, AnotherPlanStartsEveryTraceAfresh) {
  HostTraces traces(8);
  EXPECT_FALSE(traces.Add(Sweep(-10, -10, -10), kPlan));
  traces.Toggle(TraceKind::MaxHold);
  traces.Toggle(TraceKind::Average);
  EXPECT_FALSE(traces.Add(Sweep(-20, -20, -20), kPlan));
  PlanKey wider = kPlan;
  wider.spanMHz = 200;
  EXPECT_TRUE(traces.Add(Sweep(-50, -50, -50), wider));
  ExpectFirst(traces.trace(TraceKind::MaxHold), -50, -50, -50);
  EXPECT_EQ(traces.averaged(), 1);
  PlanKey otherBand = wider;
  otherBand.ifOffsetMHz = 480;
  EXPECT_TRUE(traces.Add(Sweep(-60, -60, -60), otherBand));
  ExpectFirst(traces.trace(TraceKind::MaxHold), -60, -60, -60);
  traces.Clear();
  EXPECT_FALSE(traces.Add(Sweep(-60, -60, -60), kPlan)) << "nothing on";
  EXPECT_FALSE(traces.shown(TraceKind::MaxHold));
  EXPECT_EQ(traces.trace(TraceKind::Average), nullptr);
}

TEST(HostTracesTest, TheReferenceLiesOnTheColumnsByFrequency) {
  ReferenceTrace reference{{100, 101, 103}, {-10, -20, -40}, "test", {}};
  std::array<double, kColumns> columns{};
  for (int i = 0; i < kColumns; ++i) columns[i] = 99.5 + i * 0.5;  // 99.5, 100, 100.5, ...
  const LevelTrace on = ReferenceOnColumns(reference, columns);
  EXPECT_TRUE(std::isnan(on[0])) << "before its first point";
  EXPECT_DOUBLE_EQ(on[1], -10);
  EXPECT_DOUBLE_EQ(on[2], -15);
  EXPECT_DOUBLE_EQ(on[3], -20);
  EXPECT_DOUBLE_EQ(on[4], -25);
  EXPECT_DOUBLE_EQ(on[7], -40);
  EXPECT_TRUE(std::isnan(on[8])) << "after its last point";
}

}  // namespace
}  // namespace dsa98
