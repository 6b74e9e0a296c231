// The frequency-response correction of BASE.DAT, in trace units, for each band.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "model/sweep_settings.h"
#include "model/trace.h"

namespace dsa98 {

using CalTable = std::array<std::array<int16_t, 16>, 2>;  // band 0..1 x entry 0..15, 100 MHz apart

// The frequency of a column's first sample in whole MHz, counted from the start of its band's
// table (band 1 starts at 1000 MHz). An int16: beyond it, the overflow error.
int16_t ColumnTableMHz(const SweepSettings& s, int16_t firstStep);

// What the correction of each display column takes from the plan: the same in every sweep of
// one plan, so the acquisition works it out at a column's first sweep and keeps it while the plan
// stays the same.
struct ColumnCorrections {
  // The settings a column's frequency follows from; the singles by their bits.
  struct Plan {
    uint32_t stepBits = 0, startBits = 0;
    int16_t band = -1, samplesPerColumn = 0;
    friend bool operator==(const Plan&, const Plan&) = default;
  };
  struct Column {
    int16_t entryNumber = 0;  // the entry at or below the column's frequency (d)
    float share = 0;          // how far it lies toward the next entry (m / 100)
    // The two entries the interpolation was last made between, and its result.
    int16_t entry = 0, nextEntry = 0, interpolation = 0;
  };
  Plan plan;
  std::bitset<kColumns> known;  // the columns worked out for this plan
  std::array<Column, kColumns> columns{};
};

}  // namespace dsa98
