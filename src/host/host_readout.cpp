/*
 * Turns a HostView, and the screen beside it if there is one, into lines of text with coloured
 * spans, and the markers into rows of values as well. ReadoutOf calls the helpers in the order the
 * lines are shown; they append to one vector, building each line with a LineBuilder that counts
 * display columns. ReadoutOf drops nothing for want of rows: LinesForRows does that afterwards,
 * from the importance each line carries. One result passes between helpers: whether the scale
 * found room beside the peak.
 */
#include "host/host_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "host/analyzer_glosses.h"
#include "host/host_help.h"

namespace dsa98 {

namespace {

// The importance of each kind of line: what goes last when rows are few.
constexpr int kMostImportant = 0;  // the entry being typed, what the analyzer's messages mean
// Of equal numbers the line shown first stays longer, so the peak outlasts the levels line, and
// the marker rows outlast the news.
constexpr int kPeakImportance = 1;
constexpr int kLevelsImportance = 1;
constexpr int kMarkerImportance = 2;
constexpr int kNewsImportance = 2;  // what the layer did just now
constexpr int kSweepImportance = 3;
// Below the marker rows, so a crowded table loses its headings before it loses a marker.
constexpr int kHeaderImportance = 4;
constexpr int kTracesImportance = 5;
constexpr int kIdleImportance = 6;  // the CSV's name

constexpr int kLeastGap = 2;  // blanks at least between a line's left and right parts
constexpr int kLeastBar = 5;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Longer results are cut to 159 bytes. Text of unknown length, such as the status or a file
  // name, is therefore joined as strings and not passed through here.
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Builds one line from parts, each with its colour.
class LineBuilder {
 public:
  LineBuilder(ReadoutKind kind, int importance, HostColour colour = HostColour::Text) {
    line_.kind = kind;
    line_.importance = importance;
    line_.colour = colour;
  }
  LineBuilder& Add(const std::string& text, std::optional<HostColour> colour = std::nullopt) {
    // The span starts at the width before this text is added, so it must be recorded before width_
    // moves on.
    if (colour) line_.spans.push_back(ReadoutSpan{width_, DisplayWidth(text), *colour});
    line_.text += text;
    width_ += DisplayWidth(text);
    return *this;
  }
  LineBuilder& PadTo(int column) {
    if (width_ < column) Add(std::string(static_cast<std::size_t>(column - width_), ' '));
    return *this;
  }
  int width() const { return width_; }
  // Moves the line out, so a builder is good for one line only.
  ReadoutLine Done() {
    line_.text = CutToWidth(std::move(line_.text), kReadoutWidth);
    // Spans follow the cut of the text: one of 8 columns at column 76 keeps 4, and one that starts
    // at column 80 or later comes out at 0 or less and is erased below.
    for (ReadoutSpan& span : line_.spans) span.length = std::max(0, std::min(span.length, kReadoutWidth - span.column));
    std::erase_if(line_.spans, [](const ReadoutSpan& span) { return span.length <= 0; });
    return std::move(line_);
  }

 private:
  ReadoutLine line_;
  int width_ = 0;
};

std::string Dbm(double dbm) { return Format("%6.1f dBm", dbm); }
std::string Mhz(double mhz) { return Format("%8.3f MHz", mhz); }

// Both marks are 11 characters long, the width the marker table pads this field to; a level on the
// scale gives an empty string.
const char* CutMark(const Level& level) {
  switch (level.place) {
    case ScalePlace::Above: return "above scale";
    case ScalePlace::Below: return "below scale";
    case ScalePlace::On: break;
  }
  return "";
}

std::string ScaleText(const HostView& v) {
  return Format("Scale: top line %.1f dBm, %d dB/div", v.topLineDbm, int{kDbPerDivision});
}

// The peak, and the scale beside it when both fit; the scale that does not fit goes to the
// levels line. Returns whether it fitted.
bool AddPeakLine(const HostView& v, std::vector<ReadoutLine>& lines) {
  LineBuilder line(ReadoutKind::Peak, kPeakImportance);
  line.Add("Peak", HostColour::Peak).Add(" ");
  if (v.peak) line.Add(ReadingText(*v.peak));
  else if (v.turn == AnalyzerTurn::Prompt) line.Add("(none: the analyzer asks for centre and span)");
  else line.Add("(after the first whole sweep)");
  const std::string scale = ScaleText(v);
  // For example, the 45 columns of the prompt's text after "Peak " make 50, and with a gap of 2
  // and a scale of 34 columns that is 86, too wide. A reading cut at the scale takes 41, and 77
  // fits. The scale is plain ASCII, so its size in bytes is its width.
  const bool fits = v.haveSweep && line.width() + kLeastGap + static_cast<int>(scale.size()) <= kReadoutWidth;
  if (fits) line.PadTo(kReadoutWidth - static_cast<int>(scale.size())).Add(scale);
  lines.push_back(line.Done());
  // Without a sweep there is no scale to place, and that counts as shown, so that nobody looks for
  // room for it elsewhere.
  return fits || !v.haveSweep;
}

// What the levels rest on, when it is more than BASE.DAT alone: the operator's offset, the
// attenuator step, and the warning when the attenuator's change is not made up for.
void AddLevelsLine(const HostView& v, bool scaleShown, std::vector<ReadoutLine>& lines) {
  const LevelCalibration& cal = v.levels.calibration();
  const LevelReference& ref = v.levels.reference();
  const bool offset = cal.offsetDb != 0;
  // With the scale already beside the peak, no offset and the attenuators made up for, the line
  // would be empty, so none is added.
  if (scaleShown && v.compensated && !offset) return;
  LineBuilder line(ReadoutKind::Levels, kLevelsImportance);
  if (!scaleShown) line.Add(ScaleText(v)).Add("  ");
  if (offset) line.Add(Format("offset %+.1f dB  ", cal.offsetDb));
  if (!v.compensated)
    line.Add(Format("uncompensated: ATTuv %d ATTcs %d, BASE.DAT %d %d (--att-step-db)", v.scale.attUv, v.scale.attCs,
                    ref.attUv, ref.attCs),
             HostColour::Warning);
  lines.push_back(line.Done());
}

// The table's columns: the name, the frequency, the level, where the bar is cut, the delta to R.
constexpr int kFrequencyColumn = 5;
// This column and the next place the headings alone; the values below them fall where the widths
// of their own formats put them.
constexpr int kLevelColumn = 21;
constexpr int kDeltaColumn = 45;

void AddMarkerLines(const HostView& v, std::vector<ReadoutLine>& lines, std::vector<MarkerRow>& rows) {
  if (v.markers.empty()) return;
  LineBuilder header(ReadoutKind::MarkerHeader, kHeaderImportance, HostColour::Dim);
  header.Add("Mkr").PadTo(kFrequencyColumn).Add("Frequency").PadTo(kLevelColumn).Add("Level");
  lines.push_back(header.PadTo(kDeltaColumn).Add("Delta to R").Done());
  for (const ShownMarker& m : v.markers) {
    MarkerRow row;
    // A marker without a number is the reference marker; it gets its own name and colour, and
    // "fixed" at the end of its line.
    row.name = m.number ? MarkerName(*m.number) : kReferenceName;
    row.active = m.active;
    row.colour = MarkerColour(m.number);
    row.reading = m.reading;
    row.deltaMHz = m.deltaMHz;
    row.deltaDb = m.deltaDb;
    // The row is kept as values whatever happens to its text: LinesForRows may drop the line, but
    // not the row.
    rows.push_back(row);
    LineBuilder line(ReadoutKind::Marker, kMarkerImportance);
    line.Add(row.name, row.colour).Add(m.active ? "*" : " ").PadTo(kFrequencyColumn);
    // Fixed widths keep the rows aligned: 5 columns of name, 12 of frequency, 2 blanks, 10 of
    // level, 1 blank and 11 for the mark end at column 41, whether or not the bar is cut.
    line.Add(Mhz(m.reading.mhz)).Add("  ").Add(Dbm(m.reading.level.dbm)).Add(" ").Add(Format("%-11s", CutMark(m.reading.level)));
    if (m.deltaMHz && m.deltaDb) line.Add(Format("  %+9.3f MHz %+6.1f dB", *m.deltaMHz, *m.deltaDb));
    if (!m.number) line.Add("  fixed");
    lines.push_back(line.Done());
  }
}

// Keeps about three significant digits: 5.51 s, 23.4 s, 145 s. The case is chosen before rounding,
// so 9.996 gives "10.00 s".
std::string Seconds(double seconds) {
  if (seconds < 10) return Format("%.2f s", seconds);
  if (seconds < 100) return Format("%.1f s", seconds);
  return Format("%.0f s", seconds);
}

void AddSweepLine(const HostView& v, std::vector<ReadoutLine>& lines) {
  const SweepFacts& f = v.sweepFacts;
  LineBuilder line(ReadoutKind::Sweep, kSweepImportance);
  line.Add(Format("Sweep %lld", static_cast<long long>(f.count)));
  if (f.seconds) line.Add("  " + Seconds(*f.seconds));
  if (v.haveSweep) {
    if (f.stepKHz > 0) line.Add(Format("  step %g kHz", f.stepKHz));
    else line.Add("  zero span");
    line.Add(Format("  %d sample%s/column", f.samplesPerColumn, f.samplesPerColumn == 1 ? "" : "s"));
  }
  if (v.turn == AnalyzerTurn::Pause) line.Add("  paused");
  if (f.progress && f.secondsLeft) {
    // Rounded up, so that 0 appears only when no time is left: 2.1 seconds read as 3.
    const std::string left = "] " + Format("%.0f s left", std::ceil(*f.secondsLeft));
    // The bar takes what the line has left; the 3 is the "  [" before it. After 47 columns of text
    // and with "] 3 s left" (10), it gets 80 - 47 - 3 - 10 = 20. On a crowded line it keeps its
    // least length, and Done cuts the end of the line instead.
    const int bar = std::max(kLeastBar, kReadoutWidth - line.width() - 3 - static_cast<int>(left.size()));
    // At progress 0.4 a bar of 20 has 8 marks done and 12 to go. Progress has to lie between 0 and
    // 1, as both lengths become unsigned counts.
    const int done = static_cast<int>(std::lround(*f.progress * bar));
    line.Add("  [").Add(std::string(static_cast<std::size_t>(done), '#'), HostColour::Progress);
    line.Add(std::string(static_cast<std::size_t>(bar - done), '-')).Add(left);
  }
  lines.push_back(line.Done());
}

void AddTracesLine(const HostView& v, std::vector<ReadoutLine>& lines) {
  LineBuilder line(ReadoutKind::Traces, kTracesImportance);
  line.Add("Traces:");
  // If the width is still the same after the four tests, no trace is on, and the keys that turn
  // them on are named instead.
  const int before = line.width();
  if (v.maxHoldOn) line.Add(" ").Add("max hold", HostColour::MaxHold).Add(" ");
  if (v.minHoldOn) line.Add(" ").Add("min hold", HostColour::MinHold).Add(" ");
  if (v.averageOn) line.Add(" ").Add("average", HostColour::Average).Add(Format(" %d/%d ", v.averaged, v.averageCount));
  if (v.referenceOn) line.Add(" ").Add("reference", HostColour::ReferenceTrace).Add(" " + v.referenceSource + " ");
  if (line.width() == before) line.Add(" none (F2 max, F3 min, F4 average, F5 reference)");
  if (!v.layerShown) line.Add(" (hidden: Alt+L)");
  constexpr char kHelp[] = "F1 help";
  // Pads to column 72, which leaves a blank and the 7 letters of the help at the right edge.
  line.PadTo(kReadoutWidth - static_cast<int>(sizeof kHelp - 1) - 1);
  ReadoutLine done = line.Done();
  // A long reference source could run into the help, so the text is cut to 72 columns before the
  // help is put on; it stays readable whatever the traces need.
  done.text = CutToWidth(std::move(done.text), kReadoutWidth - static_cast<int>(sizeof kHelp - 1) - 1) + " " + kHelp;
  lines.push_back(std::move(done));
}

// The same row serves for news and for the CSV's name, but with different importance: news
// outlives the sweep line when rows are few, while the idle text is the first to go.
void AddStatusLine(const HostView& v, std::vector<ReadoutLine>& lines) {
  if (!v.status.empty()) {
    lines.push_back(LineBuilder(ReadoutKind::Status, kNewsImportance).Add(v.status).Done());
    return;
  }
  const std::string idle = v.csv.empty() ? "CSV: none (--csv FILE; F8 snapshot)" : "CSV: " + v.csv;
  lines.push_back(LineBuilder(ReadoutKind::Status, kIdleImportance, HostColour::Dim).Add(idle).Done());
}

}  // namespace

// Numbers count from 0, so 0 gives Marker1. The sum relies on the marker colours standing together
// and in order in HostColour; a number out of range takes the nearest marker's colour.
HostColour MarkerColour(const std::optional<int>& number) {
  if (!number) return HostColour::ReferenceMarker;
  return static_cast<HostColour>(static_cast<int>(HostColour::Marker1) + std::clamp(*number, 0, kMarkerCount - 1));
}

// Unlike the marker table it adds no padding, so a reading on the scale ends with its unit.
std::string ReadingText(const MarkerReading& reading) {
  std::string text = Mhz(reading.mhz) + "  " + Dbm(reading.level.dbm);
  if (reading.level.place != ScalePlace::On) text += std::string(" ") + CutMark(reading.level);
  return text;
}

Readout ReadoutOf(const HostView& v, const Screen* screen) {
  Readout readout;
  std::vector<ReadoutLine>& lines = readout.lines;
  if (v.entry) lines.push_back(LineBuilder(ReadoutKind::Entry, kMostImportant, HostColour::Entry).Add(*v.entry).Done());
  if (screen)
    for (const std::string& gloss : AnalyzerGlosses(*screen, GlossFacts{v.turn, v.workdir}))
      lines.push_back(LineBuilder(ReadoutKind::Gloss, kMostImportant, HostColour::Gloss).Add(gloss).Done());
  // Must come before the levels line, which repeats the scale if it found no room here.
  const bool scaleShown = AddPeakLine(v, lines);
  if (v.haveSweep) AddLevelsLine(v, scaleShown, lines);
  AddMarkerLines(v, lines, readout.markers);
  AddSweepLine(v, lines);
  AddTracesLine(v, lines);
  AddStatusLine(v, lines);
  return readout;
}

// Sorts indices, not lines, so that the order of showing can be restored. With 4 rows for an entry
// (0), peak (1), header (4), marker (2), sweep (3) and traces (5), the entry, peak, marker and
// sweep remain, in that order.
std::vector<ReadoutLine> LinesForRows(const Readout& readout, int rows) {
  std::vector<std::size_t> order(readout.lines.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The sort must be stable, or lines of equal importance could lose their order and the wrong one
  // be cut.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return readout.lines[a].importance < readout.lines[b].importance;
  });
  // A negative number of rows counts as none.
  order.resize(std::min(order.size(), static_cast<std::size_t>(std::max(rows, 0))));
  std::sort(order.begin(), order.end());
  std::vector<ReadoutLine> shown;
  for (std::size_t i : order) shown.push_back(readout.lines[i]);
  return shown;
}

std::vector<std::string> ReadoutTexts(const std::vector<ReadoutLine>& lines) {
  std::vector<std::string> texts;
  for (const ReadoutLine& line : lines) texts.push_back(line.text);
  return texts;
}

}  // namespace dsa98
