// The readout of the host layer, one model for every front end: lines of at most 80 columns with
// the colours of their parts, each with its importance, and the marker table as rows of values.
// The window's strip, the terminal's rows and the browser only lay it out. Where fewer rows are
// free than the readout has lines, the least important go first (LinesForRows).
//
//   Centre MHz? 435_   (s: start and stop; Enter alone: cancel)          (the strip's entry)
//   再入力してください: the entry was not a number in range: type it again    (glosses)
//   Peak     433.925 MHz   -22.1 dBm                 Scale: top line 0.0 dBm, 10 dB/div
//   Mkr     Frequency        Level           Delta to R
//   M1*   433.925 MHz   -22.1 dBm               -12.075 MHz   +17.9 dB
//   R     446.000 MHz   -40.0 dBm   fixed (M2)
//   Sweep 12  5.51 s  step 50 kHz  4 samples/column  [########--------------] 3 s left
//   Traces: max hold  average 3/8                                           F1 help
//   CSV: out.csv                     (or what the layer did last)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "host/host_view.h"

namespace dsa98 {

// The colours of the readout and of the layer's drawing; each front end has its own for them.
enum class HostColour : uint8_t {
  Text,
  Dim,
  Warning,
  Gloss,
  Entry,
  Peak,
  Marker1,
  Marker2,
  Marker3,
  Marker4,
  ReferenceMarker,
  MaxHold,
  MinHold,
  Average,
  ReferenceTrace,
  Progress,
};
HostColour MarkerColour(const std::optional<int>& number);

struct ReadoutSpan {
  int column = 0, length = 0;  // in display columns of the line
  HostColour colour = HostColour::Text;
  friend bool operator==(const ReadoutSpan&, const ReadoutSpan&) = default;
};

enum class ReadoutKind : uint8_t { Entry, Gloss, Peak, Levels, MarkerHeader, Marker, Sweep, Traces, Status };

struct ReadoutLine {
  ReadoutKind kind = ReadoutKind::Status;
  int importance = 0;  // 0 the most important
  std::string text;    // UTF-8, at most kReadoutWidth display columns
  HostColour colour = HostColour::Text;  // of the text outside its spans
  std::vector<ReadoutSpan> spans;
};

// A row of the marker table as values, for a front end that draws a table of its own.
struct MarkerRow {
  std::string name;  // "M1".."M4", "R"
  bool active = false;
  HostColour colour = HostColour::Text;
  MarkerReading reading;
  std::optional<double> deltaMHz, deltaDb;
};

struct Readout {
  std::vector<ReadoutLine> lines;  // in the order they are shown
  std::vector<MarkerRow> markers;
};

inline constexpr int kReadoutWidth = 80;

// The readout of a view beside the screen it belongs to (for the glosses of the analyzer's
// messages); null: none.
Readout ReadoutOf(const HostView& view, const Screen* screen);
// The lines to show in `rows` rows: the most important ones (of equal importance, the ones shown
// first), in the order they are shown.
std::vector<ReadoutLine> LinesForRows(const Readout& readout, int rows);
// The texts alone.
std::vector<std::string> ReadoutTexts(const std::vector<ReadoutLine>& lines);

// "433.925 MHz  -22.1 dBm", and "above the scale" or "below the scale" where the bar is cut.
std::string ReadingText(const MarkerReading& reading);

}  // namespace dsa98
