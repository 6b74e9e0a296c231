/*
 * Checks how a sweep starts and how each column turns port readings into one trace value: the peak
 * of its samples plus a correction interpolated from a calibration table. Tests set the plan in
 * the rig's state, queue status bits on recording ports, run the code through short-lived SweepRun
 * objects, then compare the trace, the sample store, the port accesses and the counted delay
 * passes. State outlives those objects, so what one call leaves is seen by the next. Acquire alone
 * skips the step that derives samplesPerColumn, so tests that use it set that themselves.
 */
#include "sweep/acquisition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "runtime/program_end.h"
#include "link/link.h"
#include "link/ports.h"
#include "model/analyzer_state.h"
#include "sweep/sweep_run.h"
#include "support/case_names.h"
#include "support/recording_ports.h"
#include "support/sweep_rig.h"

namespace dsa98 {
namespace {

using testing::RecordingPorts;
using testing::SweepRig;

// The status bytes of one sample read: its 10 bits, most significant first, on bit 2.
void QueueSample(RecordingPorts& ports, int value10) {
  // Weights 512 down to 1 give ten bytes; 75, for instance, is sent as 0001001011.
  for (int weight = 512; weight > 0; weight /= 2) ports.statusBytes.push_back((value10 & weight) ? SampleBit : 0);
}

int64_t Reads(const RecordingPorts& ports) {
  return std::count_if(ports.accesses.begin(), ports.accesses.end(), [](const auto& a) { return !a.write; });
}

class Acquisition : public ::testing::Test {
 protected:
  SweepRig rig;
  AnalyzerState& a = rig.state;

  void SetUp() override {
    a.sweep.delayCount = 20;
    a.sweep.startMHz = 450;
    a.sweep.stepMHz = 0.05f;
  }

  void Sweep() {
    SweepRun run = rig.Run();
    BeginSweep(run);
    // Column 500 is included, so a sweep has 501 columns and reads 501 x q samples.
    for (int16_t i = 0; i <= 500; ++i) AcquireColumn(run, i);
  }

  void Begin() {
    SweepRun run = rig.Run();
    BeginSweep(run);
  }

  void Acquire(int16_t column) {
    SweepRun run = rig.Run();
    AcquireColumn(run, column);
  }

  // One column of q samples with the given values (each a multiple of 4), at frequency c MHz.
  int16_t Column(std::initializer_list<int> samples, float c = 450) {
    a.samplesPerColumn = static_cast<int16_t>(samples.size());
    a.sweep.startMHz = c;
    // The store keeps four times the 10-bit reading, so a quarter is queued: 300 goes out as 75. A
    // value that is not a multiple of 4 would lose its remainder.
    for (int s : samples) QueueSample(rig.ports, s / 4);
    Acquire(0);
    return a.trace[0];
  }
};

struct CountCase {
  int16_t stepCount, q;
  int64_t samplesRead;
};

class SampleCounts : public Acquisition, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SampleCounts, ReadQSamplesAndADelayForEachColumn) {
  const CountCase& c = GetParam();
  a.sweep.stepCount = c.stepCount;
  Sweep();
  EXPECT_EQ(a.samplesPerColumn, c.q);
  EXPECT_EQ(Reads(rig.ports), c.samplesRead * 10);
  // The frame's 2 x delayCount, then delayCount \ 10 in each read and delayCount after each sample.
  EXPECT_EQ(rig.clock.passes, 2 * 20 + c.samplesRead * (2 + 20));
}

// q is stepCount / 500 without its fraction: 1250 gives 2 and 499 gives 0. A q of 0 or less reads
// nothing. For 500 steps the passes are 40 + 501 x 22 = 11062.
INSTANTIATE_TEST_SUITE_P(Acquisition, SampleCounts,
                         ::testing::Values(CountCase{500, 1, 501}, CountCase{1000, 2, 1002}, CountCase{1250, 2, 1002},
                                           CountCase{499, 0, 0}, CountCase{-2000, -4, 0}),
                         [](const auto& info) { return testing::NumberName(info.param.stepCount) + "Steps"; });

TEST_F(Acquisition, BeginSweepShowsNowLoadingAndIdlesTheLinesOnceMore) {
  a.sweep.stepCount = 2000;
  rig.console.MoveCursor(12, 30);
  Begin();
  EXPECT_EQ(rig.console.screen().RowText(1), "Now loading" + std::string(80 - 11, ' '));
  EXPECT_EQ(rig.console.screen().cursorRow, 2);
  const std::vector<uint8_t> writes = rig.ports.Writes();
  // The frame takes 173 writes and ends with the idle lines; index 173 is the extra idle write.
  ASSERT_EQ(writes.size(), 173u + 1u);
  EXPECT_EQ(writes[0], LinesFrameStart);
  EXPECT_EQ(writes[172], LinesIdle);
  EXPECT_EQ(writes[173], LinesIdle);
  EXPECT_EQ(Reads(rig.ports), 0);
  EXPECT_EQ(a.samplesPerColumn, 4);
}

TEST_F(Acquisition, OneColumnIsTheReadsAndDelaysOfItsSamplesAndNothingElse) {
  a.samplesPerColumn = 2;
  QueueSample(rig.ports, 0x3FF);
  QueueSample(rig.ports, 0);
  Acquire(7);

  // Each sample costs 32 accesses: two opening writes, then ten rounds of two writes and a read.
  // The 0 in each read is replaced below by the status served for that sample.
  std::vector<RecordingPorts::Access> one{{true, DataPort, 10}, {true, DataPort, 8}};
  for (int bit = 0; bit < 10; ++bit) {
    one.push_back({true, DataPort, 8});
    one.push_back({true, DataPort, 10});
    one.push_back({false, StatusPort, 0});
  }
  std::vector<RecordingPorts::Access> expected;
  for (uint8_t status : {uint8_t{SampleBit}, uint8_t{0}}) {
    for (auto access : one) {
      if (!access.write) access.value = status;
      expected.push_back(access);
    }
  }
  EXPECT_EQ(rig.ports.accesses, expected);
  EXPECT_EQ(rig.clock.passes, 2 * (2 + 20));
  // Samples are numbered from 1: column 7 with 2 per column starts at 7 x 2 + 1 = 15.
  EXPECT_EQ(a.samples[15], 4092);
  EXPECT_EQ(a.samples[16], 0);
}

TEST_F(Acquisition, KeepsThePeakOfTheColumn) {
  EXPECT_EQ(Column({100, 300, 300, 200}), 300);
  EXPECT_EQ(a.samples[1], 100);
  EXPECT_EQ(a.samples[2], 300);
  EXPECT_EQ(a.samples[3], 300);
  EXPECT_EQ(a.samples[4], 200);
}

TEST_F(Acquisition, AllZeroColumnForgetsAnEarlierPeak) {
  a.trace[0] = 3000;
  EXPECT_EQ(Column({0, 0, 0}), 0);
}

TEST_F(Acquisition, NoSamplesLeaveEachColumnItsCorrectionAlone) {
  // With q = 0 the frequency does not move from 450 MHz, half-way between entries 4 and 5; equal
  // entries make the correction 120.
  a.calTable[0][4] = 120;
  a.calTable[0][5] = 120;
  a.sweep.stepCount = 499;
  a.trace.fill(-7);
  Sweep();
  for (int16_t i = 0; i <= 500; ++i) ASSERT_EQ(a.trace[i], 120) << "column " << i;
}

struct CorrectionCase {
  const char* what;
  int16_t band;
  float c;  // column frequency before the band shift
  std::vector<std::pair<int, int16_t>> entries;
  int16_t peak, expected;
};

class Correction : public Acquisition, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(Correction, InterpolatesBetweenTheHundredMegahertzEntries) {
  const CorrectionCase& c = GetParam();
  a.sweep.band = c.band;
  // The other band holds different values, so a lookup in the wrong band shows.
  for (auto& row : a.calTable) row.fill(-500);
  a.calTable[c.band].fill(0);
  for (auto [n, value] : c.entries) a.calTable[c.band][n] = value;
  EXPECT_EQ(Column({c.peak}, c.c), c.expected) << c.what;
}

// At 437 MHz the correction is 120 + 0.37 x (96 - 120) = 111.12, so 2000 becomes 2111. Band 1 is
// looked up 1000 MHz lower: 1234 becomes 234 and gives 60 - 0.34 x 6 = 57.96, rounded to 58. Below
// 0 MHz the line through the first two entries is extended: 20 - 0.3 x 10 = 17.
INSTANTIATE_TEST_SUITE_P(
    Acquisition, Correction,
    ::testing::Values(
        CorrectionCase{"d 4 m 37", 0, 437, {{4, 120}, {5, 96}}, 2000, 2111},
        CorrectionCase{"2.5 to even", 0, 50, {{0, 10}, {1, 15}}, 400, 412},
        CorrectionCase{"1.5 to even", 0, 50, {{0, 10}, {1, 13}}, 400, 412},
        CorrectionCase{"0.5 to even", 0, 50, {{0, 10}, {1, 11}}, 400, 410},
        CorrectionCase{"fading above entry 12", 0, 1250, {{12, 84}}, 400, 442},
        CorrectionCase{"nothing at 1350", 0, 1350, {{12, 84}}, 400, 400},
        CorrectionCase{"nothing at 1499", 0, 1499, {{12, 84}}, 400, 400},
        CorrectionCase{"band 1 at 1234", 1, 1234, {{2, 60}, {3, 54}}, 400, 458},
        CorrectionCase{"below 0 MHz", 0, -30, {{0, 20}, {1, 30}}, 400, 417},
        // Beyond the table the missing entries read as 0.
        CorrectionCase{"entry 15 to nothing", 0, 1550, {{15, 50}}, 400, 425},
        CorrectionCase{"far beyond band 0", 0, 2000, {{15, 50}}, 400, 400},
        CorrectionCase{"far beyond band 1", 1, 2600, {{15, 50}}, 400, 400},
        CorrectionCase{"negative peak sum", 0, 100, {{1, -900}, {2, -900}}, 0, -900}),
    [](const auto& info) { return testing::TitleName(info.param.what); });

TEST_F(Acquisition, TraceBeyondInt16IsTheOverflowError) {
  // 4092 + 32000 = 36092 is above the int16 limit of 32767, so the trace value cannot be held.
  a.calTable[0][1] = 32000;
  a.calTable[0][2] = 32000;
  try {
    Column({4092}, 100);
    FAIL() << "no fatal error";
  } catch (const FatalErrorSignal& error) {
    EXPECT_EQ(error.code, FatalCode::Overflow);
  }
}

// A column's correction terms are kept from one acquisition to the next: a change of the plan or
// of the entries it interpolates between is seen at once, and an entry that now overflows is
// the overflow error as it was the first time.
TEST_F(Acquisition, KeptCorrectionFollowsTheTableAndThePlan) {
  a.calTable[0][4] = 120;
  a.calTable[0][5] = 96;
  EXPECT_EQ(Column({2000}, 437), 2111);
  EXPECT_EQ(Column({2000}, 437), 2111);
  // Only the upper entry changes here and only the lower one in the next step, so each change must
  // be noticed by itself.
  a.calTable[0][5] = 20;
  EXPECT_EQ(Column({2000}, 437), 2083);  // 120 - 0.37 x 100
  a.calTable[0][4] = 10;
  EXPECT_EQ(Column({2000}, 437), 2014);  // 10 + 0.37 x 10
  EXPECT_EQ(Column({2000}, 460), 2016);  // another plan: 10 + 0.6 x 10
  a.sweep.band = 1;
  a.calTable[1][4] = 7;
  EXPECT_EQ(Column({2000}, 1400), 2007);  // band 1 at 400 MHz
  a.sweep.band = 0;
  EXPECT_EQ(Column({2000}, 437), 2014);
  // The difference 32767 - (-10) = 32777 exceeds int16, though the final value, about 14117, would
  // fit; the error therefore comes from an intermediate step.
  a.calTable[0][5] = 32767;
  a.calTable[0][4] = -10;
  try {
    Column({2000}, 437);
    FAIL() << "no fatal error";
  } catch (const FatalErrorSignal& error) {
    EXPECT_EQ(error.code, FatalCode::Overflow);
  }
}

// c is start + column x q x step, rounded: 450 + 1 x 4 x 0.05 = 450.2 gives 450.
struct FrequencyCase {
  float start, step;
  int16_t q, column;
  int16_t c;
};

class ColumnFrequency : public Acquisition, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(ColumnFrequency, IsTheFrequencyOfTheColumnsFirstStep) {
  const FrequencyCase& f = GetParam();
  // A table that grows by 1 a MHz makes the correction the column frequency itself.
  for (int16_t n = 0; n < 16; ++n) a.calTable[0][n] = static_cast<int16_t>(100 * n);
  a.sweep.startMHz = f.start;
  a.sweep.stepMHz = f.step;
  a.samplesPerColumn = f.q;
  // No sample is queued, so the peak is 0 and the trace holds the correction alone.
  Acquire(f.column);
  EXPECT_EQ(a.trace[f.column], f.c);
}

INSTANTIATE_TEST_SUITE_P(Acquisition, ColumnFrequency,
                         ::testing::Values(FrequencyCase{100, 0.1f, 10, 5, 105},
                                           FrequencyCase{975, 0.05f, 2, 250, 1000},
                                           FrequencyCase{450, 0.05f, 4, 500, 550},
                                           FrequencyCase{450, 0.05f, 4, 1, 450}),
                         [](const auto& info) {
                           // Two cases start at 450, so the column is needed to keep the test
                           // names unique.
                           return "From" + testing::NumberName(info.param.start) + "_Column" +
                                  testing::NumberName(info.param.column);
                         });

TEST_F(Acquisition, ThirtyNineSamplesAColumnFillTheStoreTo19539) {
  a.sweep.stepCount = 19500;
  a.sweep.delayCount = 0;
  // With nothing queued each read returns this byte, so all ten bits are 1: 1023 x 4 = 4092.
  rig.ports.idleStatus = SampleBit;
  Sweep();
  EXPECT_EQ(a.samplesPerColumn, 39);
  EXPECT_EQ(Reads(rig.ports), 19539 * 10);
  EXPECT_EQ(a.samples[19539], 4092);
  EXPECT_EQ(a.samples[19540], 0);
  // The 501 x 39 = 19539 samples are numbered from 1, so slot 0 stays untouched.
  EXPECT_EQ(a.samples[0], 0);
}

// A plan beyond the sample store is stopped at the first sample with no room, not written past it.
TEST_F(Acquisition, SampleNumberBeyondTheStoreIsAnIndexError) {
  a.samplesPerColumn = 40;
  Acquire(499);  // samples 19961..20000
  rig.ports.accesses.clear();
  try {
    Acquire(500);
    FAIL() << "no fatal error";
  } catch (const FatalErrorSignal& error) {
    EXPECT_EQ(error.code, FatalCode::BadIndex);
  }
  // Ten reads are one whole sample: number 20001 is read, then refused when it is stored, and the
  // next is not begun.
  EXPECT_EQ(Reads(rig.ports), 10);
}

}  // namespace
}  // namespace dsa98
