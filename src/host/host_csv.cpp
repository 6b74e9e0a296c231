/*
 * Formats a sweep as CSV and reads reference traces back from earlier files. For writing,
 * CsvSweepOf copies what is needed out of the record and the level model, and SweepCsv works on
 * that copy alone. For reading, LoadReference fetches the text and ParseReference picks the parser
 * by the first line that is not a comment. The two parsers fill different parts of the trace: a
 * CSV gives levels in dBm, a TEST.PRN the analyzer's whole-number values. A file that fits neither
 * layout ends in a HostError.
 */
#include "host/host_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include "model/planning.h"
#include "runtime/conversions.h"
#include "runtime/host_error.h"
#include "runtime/input_file.h"

namespace dsa98 {

namespace {

// A reference file is a few hundred lines; anything far larger is no such file.
constexpr std::size_t kMaxReferenceBytes = 4u << 20;
constexpr int kTestPrnColumns = kLastColumn;  // the values of columns 1..500

// to_chars takes no notice of the locale, so the decimal sign is a point and cannot clash with the
// commas: 1420.4 with three decimals gives "1420.400". A number too long for the buffer adds
// nothing.
void Append(std::string& out, double value, int decimals) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, error == std::errc() ? end : buffer);
}

// The single as the analyzer shows it on its panel and writes it to TEST.PRN, without the blank
// of its sign.
void AppendAsShown(std::string& out, float value) {
  // A text of blanks only would have no first visible character; it is then taken whole, as substr
  // would throw for a start of npos.
  const Text text = SingleToText(value);
  out += text.substr(text.find_first_not_of(' ') == Text::npos ? 0 : text.find_first_not_of(' '));
}

// Being noreturn matters to the parsers: they read their optional values right after a check that
// ends here.
[[noreturn]] void Fail(const std::string& name, const std::string& what) {
  throw HostError(HostErrorKind::Input, "reference " + name + ": " + what);
}

// Returns a view into the same characters, so the text behind it must outlive the result. A
// carriage return is cut at the end only.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::optional<double> Number(std::string_view text) {
  text = Trimmed(text);
  // from_chars accepts neither leading blanks nor a plus sign, so both go first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field has to be a number: "12.5x" stops before its end and is refused. from_chars
  // does read "inf" and "nan", hence the test for a finite value; SortByFrequency needs it too, as
  // NaN has no place in an order.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Empty parts are kept, so positions match the columns: "a,,b" gives three parts. A text without
// the separator gives itself as the one part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Field `index` of a row, or nothing when the row has fewer.
std::optional<std::string_view> Field(std::string_view row, std::size_t index) {
  // Skips fields without gathering them, which spares a vector for each row. For index 1 of
  // "a,b,c" it drops "a," and returns "b"; the last field runs to the end of the row.
  for (std::size_t k = 0; k < index; ++k) {
    const std::size_t comma = row.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    row.remove_prefix(comma + 1);
  }
  return row.substr(0, row.find(','));
}

// The lines of a text one by one, without their ends (LF or CR LF). A file of 4 MiB may hold a
// million short lines: they are read where they stand, never gathered.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    // A line end at the very end of the text starts no further line: "a\nb\n" gives two lines.
    // Empty lines in between are given and counted.
    if (text_.empty()) return false;
    const std::size_t end = text_.find('\n');
    line = text_.substr(0, end);
    text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    return true;
  }
  int number() const { return number_; }  // of the line Next gave last, from 1
  // At most this many lines are left.
  std::size_t MostLinesLeft() const { return static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1; }

 private:
  // What is still to be read; it shrinks from the front. The characters belong to the caller and
  // must outlive the reader and the lines it gave.
  std::string_view text_;
  int number_ = 0;
};

// The points in the order of their frequency, as the reference is looked up; points of the same
// frequency keep their order. A CSV of this program is in that order already.
void SortByFrequency(ReferenceTrace& reference) {
  if (std::is_sorted(reference.mhz.begin(), reference.mhz.end())) return;
  // The order is worked out as indices first, so that frequencies and levels can then be moved
  // alike and each level stays with its frequency.
  std::vector<uint32_t> order(reference.mhz.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return reference.mhz[a] < reference.mhz[b]; });
  for (std::vector<double>* values : {&reference.mhz, &reference.dbm}) {
    std::vector<double> sorted;
    sorted.reserve(values->size());
    for (uint32_t k : order) sorted.push_back((*values)[k]);
    *values = std::move(sorted);
  }
}

// Expects the reader just behind the header. As ParseReference hands over the reader it began
// with, the line numbers in messages count from the top of the file, comments included.
ReferenceTrace ParseCsv(LineReader& lines, std::string_view header, const std::string& name) {
  const std::vector<std::string_view> columns = Split(header, ',');
  auto find = [&](std::string_view column) -> std::optional<std::size_t> {
    const auto at = std::find(columns.begin(), columns.end(), column);
    if (at == columns.end()) return std::nullopt;
    return static_cast<std::size_t>(at - columns.begin());
  };
  // Older files named the column's first sample frequency_mhz and its level level_db.
  const std::optional<std::size_t> mhzAt = find("frequency_mhz"), startAt = find("start_mhz"), stopAt = find("stop_mhz");
  // The newer name wins when a header has both.
  std::optional<std::size_t> dbmAt = find("level_dbm");
  if (!dbmAt) dbmAt = find("level_db");
  if (!mhzAt) Fail(name, "its header has no frequency_mhz");
  if (!dbmAt) Fail(name, "its header has no level_dbm");
  auto number = [](std::string_view line, std::optional<std::size_t> at) -> std::optional<double> {
    if (!at) return std::nullopt;
    const std::optional<std::string_view> field = Field(line, *at);
    return field ? Number(*field) : std::nullopt;
  };
  ReferenceTrace reference{{}, {}, name, {}};
  // An upper bound, since comments and empty lines are counted too; the rows are then added
  // without moving the vectors.
  reference.mhz.reserve(lines.MostLinesLeft());
  reference.dbm.reserve(lines.MostLinesLeft());
  for (std::string_view line; lines.Next(line);) {
    if (line.empty() || line.front() == '#') continue;
    std::optional<double> mhz = number(line, mhzAt);
    const auto start = number(line, startAt), stop = number(line, stopAt);
    // The middle replaces the frequency of the highest sample when both ends can be read: 1400 and
    // 1401 give 1400.5. If either is missing, the row keeps its frequency_mhz.
    if (start && stop) mhz = (*start + *stop) / 2;
    const auto dbm = number(line, dbmAt);
    if (!mhz || !dbm) Fail(name, "line " + std::to_string(lines.number()) + " has no frequency and level");
    reference.mhz.push_back(*mhz);
    reference.dbm.push_back(*dbm);
  }
  if (reference.mhz.empty()) Fail(name, "no rows");
  SortByFrequency(reference);
  return reference;
}

// The columns of the plan the analyzer makes of the file's centre and span.
std::array<double, kColumns> TestPrnColumns(double center, double span) {
  // Runs the same planning functions on the file's centre and span to find where its values lie.
  // The band is chosen before the sweep is planned, and the samples per column must be set before
  // ColumnMiddles uses the record. The division is in whole numbers: 1000 steps over 500 columns
  // are 2 samples each.
  SweepRecord plan;
  plan.sweep.centerMHz = static_cast<float>(center);
  plan.sweep.spanRequestMHz = static_cast<float>(span);
  ChooseBand(plan.sweep);
  PlanNextSweep(plan.sweep);
  plan.samplesPerColumn = static_cast<int16_t>(plan.sweep.stepCount / kLastColumn);
  return ColumnMiddles(plan);
}

ReferenceTrace ParseTestPrn(std::string_view text, const std::string& name) {
  constexpr const char* kLayout = "neither a CSV of dsa98 nor a TEST.PRN (centre, span, bias, an empty line, 500 values)";
  std::vector<std::string_view> lines;
  LineReader reader(text);
  // Reads 504 lines at most, four of heading and 500 values; whatever follows is ignored. The
  // count is tested first, so no line is taken beyond the last one needed.
  for (std::string_view line; lines.size() < 4 + kTestPrnColumns && reader.Next(line);) lines.push_back(line);
  if (lines.size() < 4 + kTestPrnColumns || !Trimmed(lines[3]).empty()) Fail(name, kLayout);
  const auto center = Number(lines[0]), span = Number(lines[1]), bias = Number(lines[2]);
  // The bias serves here as a test of the layout, within the 16-bit range, and is not kept in the
  // reference.
  if (!center || !span || !bias || *bias < -32768 || *bias > 32767) Fail(name, kLayout);
  // The limits are checked before the plan is made, so that no other span or centre reaches the
  // narrowing to single and the planning.
  if (!(*span >= 0 && *span <= kLargestSpanMHz && std::fabs(*center) <= 1e5)) Fail(name, kLayout);
  const std::array<double, kColumns> middles = TestPrnColumns(*center, *span);
  ReferenceTrace reference{{}, {}, name, {}};
  for (int i = 1; i <= kTestPrnColumns; ++i) {
    // Column 1 is at index 4, just behind the empty line, and column 500 at index 503. A value
    // must be whole and fit 16 bits; 12.5 marks the file as something else.
    const auto value = Number(lines[3 + i]);
    if (!value || *value < -32768 || *value > 32767 || *value != std::floor(*value)) Fail(name, kLayout);
    reference.mhz.push_back(middles[i]);
    reference.values.push_back(static_cast<int16_t>(*value));
  }
  return reference;
}

}  // namespace

// Fills only what the record and the level model can tell. The held and averaged traces, the sweep
// number and the time keep their defaults until the caller sets them.
CsvSweep CsvSweepOf(const SweepRecord& record, const LevelTrace& levels, const LevelModel& model) {
  CsvSweep csv;
  csv.sweep = record.sweep;
  csv.trace = record.trace;
  for (int i = 0; i < kColumns; ++i) {
    csv.mhz[i] = ColumnMHz(record, i);
    csv.spans[i] = ColumnSpanOf(record.sweep, record.samplesPerColumn, i);
  }
  csv.levels = levels;
  csv.topLineDbm = model.TopLineDbm(record.sweep);
  csv.compensated = model.Compensated(record.sweep);
  csv.levelReference = model.reference();
  csv.calibration = model.calibration();
  return csv;
}

std::string SweepCsv(const CsvSweep& sweep) {
  const SweepSettings& s = sweep.sweep;
  std::string out;
  // A rough size for the rows, to spare regrowth; a longer text still fits, as the string grows.
  out.reserve(80 * kColumns);
  out += "# dsa98 sweep " + std::to_string(sweep.sweepNumber) + "\n";
  out += "# time " + sweep.time + "\n";
  out += "# center_mhz ";
  AppendAsShown(out, s.centerMHz);
  out += "\n# span_mhz ";
  AppendAsShown(out, s.spanMHz);
  out += "\n# bias " + std::to_string(s.bias) + "\n";
  out += "# attuv " + std::to_string(s.attUv) + "\n";
  out += "# attcs " + std::to_string(s.attCs) + "\n";
  const LevelReference& r = sweep.levelReference;
  out += "# base_dat bias " + std::to_string(r.bias) + " attuv " + std::to_string(r.attUv) + " attcs " +
         std::to_string(r.attCs) + "\n";
  out += "# att_step_db ";
  // The attenuator step may not be known, and the line then says so in words instead of giving a
  // number.
  if (sweep.calibration.attStepDb) Append(out, *sweep.calibration.attStepDb, 2);
  else out += "unknown";
  out += "\n# level_offset_db ";
  Append(out, sweep.calibration.offsetDb, 2);
  out += "\n# scale: top line ";
  Append(out, sweep.topLineDbm, 1);
  out += " dBm, " + std::to_string(kDbPerDivision) + " dB/div\n";
  out += "# level_dbm: the level at the RF input, from BASE.DAT's calibration";
  out += sweep.compensated ? "\n" : "; uncompensated: the attenuator differs from BASE.DAT's (--att-step-db)\n";
  out += "# frequency_mhz: the column's highest sample; start_mhz, stop_mhz: its first and last sample\n";
  out += "column,frequency_mhz,start_mhz,stop_mhz,trace,level_dbm";
  // The pairs refer to the traces in the sweep and copy none. Header and rows both walk this one
  // list and skip the absent traces alike, which keeps each value under its column name.
  const std::pair<const std::optional<LevelTrace>&, const char*> extras[] = {
      {sweep.maxHold, ",max_hold_dbm"}, {sweep.minHold, ",min_hold_dbm"}, {sweep.average, ",average_dbm"}};
  for (const auto& [trace, column] : extras)
    if (trace) out += column;
  out += "\n";
  for (int i = 0; i < kColumns; ++i) {
    out += std::to_string(i);
    for (double mhz : {sweep.mhz[i], sweep.spans[i].startMHz, sweep.spans[i].stopMHz}) {
      out += ',';
      Append(out, mhz, 3);
    }
    out += ',';
    out += std::to_string(sweep.trace[i]);
    out += ',';
    Append(out, sweep.levels[i], 2);
    for (const auto& [trace, column] : extras) {
      if (!trace) continue;
      out += ',';
      Append(out, (*trace)[i], 2);
    }
    out += '\n';
  }
  return out;
}

ReferenceTrace ParseReference(std::string_view text, const std::string& name) {
  LineReader lines(text);
  // Only the first line that does not start with "#" decides. An empty line there ends the search
  // as well, so the header must follow the comments directly.
  for (std::string_view line; lines.Next(line);) {
    if (!line.empty() && line.front() == '#') continue;
    if (line.starts_with("column,")) return ParseCsv(lines, line, name);
    break;
  }
  // Starts again from the top of the text with a reader of its own, as the four heading lines are
  // counted from the first line.
  return ParseTestPrn(text, name);
}

ReferenceTrace LoadReference(const std::filesystem::path& path) {
  // The text read is a temporary that lasts until the parser returns; that is enough, because the
  // points are stored as numbers and not as views into it.
  return ParseReference(ReadInputFile(path.string(), "the reference", kMaxReferenceBytes), path.string());
}

}  // namespace dsa98
