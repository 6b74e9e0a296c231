// What one sweep works with: the console it draws on, the link to the RF unit, the analyzer's
// state it measures into, what the sweeps keep from one to the next, and who watches them.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "link/link.h"
#include "model/analyzer_state.h"
#include "model/sweep_observer.h"
#include "model/trace.h"
#include "runtime/number_text_memo.h"

namespace dsa98 {

class Console;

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

// What the sweeps keep from one to the next to spare work; nothing the analyzer shows or writes
// depends on it.
struct SweepCaches {
  ColumnCorrections columnCorrections;
  NumberTextMemo panelNumbers;  // the number texts of the status panel
};

struct SweepRun {
  Console& console;
  LinkContext link;  // with the delay count of this sweep
  AnalyzerState& state;
  SweepCaches& caches;
  SweepObserver* observer = nullptr;  // none: nobody watches
};

}  // namespace dsa98
