// The analyzer's program-wide state: plain values, one instance for the whole run. Each value has
// one owner that writes it, named beside it; every other part only reads it.
#pragma once

#include <cstdint>

#include "model/correction_table.h"
#include "model/glyph_rows.h"
#include "model/level_model.h"
#include "model/plot_geometry.h"
#include "model/sweep_observer.h"
#include "model/sweep_settings.h"
#include "model/trace.h"
#include "runtime/text.h"

namespace dsa98 {

struct AnalyzerState {
  SweepSettings sweep{};         // the planning, the parameter entry, the key commands, BASE.DAT
  Trace trace{};                 // the acquisition: one corrected value per display column 0..500
  Samples samples{};             // the acquisition: the current sweep's raw samples, by number
  int16_t samplesPerColumn = 0;  // the acquisition, at the start of each sweep
  CalTable calTable{};           // BASE.DAT
  LevelReference levelReference{};  // BASE.DAT: its display offset and attenuators as loaded
  PlotGeometry plot{};           // the display tables
  // No `{}` here: clang 14 (the fuzz build) crashes on it for an array of strings, which start
  // empty anyway.
  GlyphRows glyphRows;           // the display tables
  Text bannerText;               // the full start
  Text keyText;                  // the key poll
  Text calFileName;              // the full start
};

// The read-only view a SweepObserver is given.
inline AnalyzerView ViewOf(const AnalyzerState& a) {
  return AnalyzerView{a.sweep, a.trace, a.samples, a.samplesPerColumn, a.plot, a.levelReference};
}

}  // namespace dsa98
