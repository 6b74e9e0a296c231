// The host layer's CSV of a sweep, and the reference traces it reads back from earlier files.
//
// A sweep's CSV: lines starting with "#" say what the sweep was (the sweep's number, the time,
// centre, span, bias and attenuators, what level_db means), then a header row and one row per
// display column:
//   column,frequency_mhz,trace,level_db[,max_hold_db][,min_hold_db][,average_db]
// frequency_mhz is the frequency of the column's first sample, trace the analyzer's corrected
// value (what TEST.PRN holds for columns 1..500), level_db its level on the scale; the traces of
// the host layer follow while they are shown.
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
  int16_t samplesPerColumn = 0;
  std::array<int16_t, kColumns> trace{};
  LevelTrace levels{};
  std::optional<LevelTrace> maxHold, minHold, average;  // none: not shown, no column
  int64_t sweepNumber = 0;
  std::string time;  // "2025-03-07T09:05:03"
};
// The record's part of it, with the levels of its trace.
CsvSweep CsvSweepOf(const SweepRecord& record, const LevelTrace& levels);

std::string SweepCsv(const CsvSweep& sweep);

// A reference from an earlier file: a CSV of this program (its frequency_mhz and level_db) or a
// TEST.PRN (centre, span and bias, then the values of columns 1..500). Throws HostError (Input),
// naming the file, when it is neither or cannot be read.
ReferenceTrace ParseReference(std::string_view text, const std::string& name);
ReferenceTrace LoadReference(const std::filesystem::path& path);

}  // namespace dsa98
