// The program-wide state: one instance for the whole run, passed by reference to every part.
#pragma once

#include <cstdint>

#include "model/correction_table.h"
#include "model/glyph_rows.h"
#include "model/plot_geometry.h"
#include "model/sweep_observer.h"
#include "model/sweep_settings.h"
#include "model/trace.h"
#include "runtime/number_text_memo.h"
#include "runtime/text.h"

namespace dsa98 {

class Console;
class Ports;
class Clock;
class Files;

struct Program {
  Program(Console& console, Ports& ports, Clock& clock, Files& files)
      : console(console), ports(ports), clock(clock), files(files) {}

  SweepSettings sweep{};
  Trace trace{};      // one corrected value per display column 0..500
  Samples samples{};  // raw samples of the current sweep, by sample number
  int16_t samplesPerColumn = 0;
  CalTable calTable{};
  ColumnCorrections columnCorrections;
  PlotGeometry plot{};
  GlyphRows glyphRows{};
  Text bannerText;
  Text keyText;
  Text calFileName;
  // The number texts of the status panel, kept from one sweep to the next.
  NumberTextMemo panelNumbers;

  // --sweeps N: the run ends right after this many sweeps have been drawn; -1: no limit.
  int32_t sweepsLeft = -1;

  // Watches the drawn sweeps from beside the analyzer; none: nobody watches.
  SweepObserver* sweepObserver = nullptr;

  Console& console;
  Ports& ports;
  Clock& clock;
  Files& files;
};

// The read-only view a SweepObserver is given.
inline AnalyzerView ViewOf(const Program& p) { return AnalyzerView{p.sweep, p.trace, p.samples, p.samplesPerColumn, p.plot}; }

}  // namespace dsa98
