// The host layer's CSV of a sweep, and the reference traces it reads back from earlier files.
//
// A sweep's CSV: lines starting with "#" say what the sweep was (the sweep's number, the time,
// centre, span, bias and attenuators, the scale as it stood, what the columns mean), then a header
// row and one row per display column:
//   column,frequency_mhz,start_mhz,stop_mhz,trace,level_dbm[,max_hold_dbm][,min_hold_dbm][,average_dbm]
// frequency_mhz is the column's frequency (its highest sample's), start_mhz and stop_mhz those of
// its first and last sample, trace the analyzer's corrected value (what TEST.PRN holds for columns
// 1..500), level_dbm its level at the input; the traces of the host layer follow while they are
// shown.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_sweep.h"
#include "host/host_traces.h"

namespace dsa98 {

// What the CSV tells of a sweep, copied out of the layer so that it can be written on a thread
// of its own.
struct CsvSweep {
  SweepSettings sweep{};
  std::array<int16_t, kColumns> trace{};
  std::array<double, kColumns> mhz{};
  std::array<ColumnSpan, kColumns> spans{};
  LevelTrace levels{};
  double topLineDbm = 0;
  bool compensated = true;
  LevelReference levelReference{};
  LevelCalibration calibration{};
  std::optional<LevelTrace> maxHold, minHold, average;  // none: not shown, no column
  int64_t sweepNumber = 0;
  std::string time;  // "2025-03-07T09:05:03"
};
// The record's part of it, with the levels of its trace in this level model.
CsvSweep CsvSweepOf(const SweepRecord& record, const LevelTrace& levels, const LevelModel& model);

std::string SweepCsv(const CsvSweep& sweep);

// A reference from an earlier file: a CSV of this program (each column's middle from start_mhz and
// stop_mhz, else its frequency_mhz, with level_dbm, or the level_db of an older CSV) or a TEST.PRN
// (centre, span and bias, then the values of columns 1..500, laid on the columns of the plan the
// analyzer makes of that centre and span). Throws HostError (Input), naming the file, when it is
// neither or cannot be read.
ReferenceTrace ParseReference(std::string_view text, const std::string& name);
ReferenceTrace LoadReference(const std::filesystem::path& path);

}  // namespace dsa98
