// libFuzzer target for the correction-file loader: the input is the whole of BASE.DAT, any bytes
// with any line ends. The load either fills the settings and the table, or rejects the file with
// its message, or ends with the error of an empty file or a line too long; nothing else.
//
// Each input is loaded twice: as it is, and with the display offset 450 on the command line,
// which replaces the file's offset (so a missing offset no longer rejects the file).
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"
#include "model/analyzer_state.h"
#include "runtime/files.h"
#include "runtime/program_end.h"
#include "runtime/sjis_literal.h"
#include "sweep/correction_file.h"

namespace dsa98::fuzz {
namespace {

constexpr int kFields = 29;  // offset, two attenuators, 13 corrections of each band
constexpr std::size_t kLongestLine = 32767;
constexpr int16_t kTailOffset = 450;

struct Outcome {
  enum Kind { Loaded, Rejected, Failed } kind;
  FatalCode code = FatalCode::InternalFault;
  int16_t bias = 0, attCs = 0, attUv = 0;
  CalTable table{};
  bool rejectionShown = false;
};

bool ScreenShows(const Screen& screen, const Text& text) {
  for (int row = 1; row <= kTextRows; ++row)
    if (screen.RowText(row).find(text) != Text::npos) return true;
  return false;
}

Outcome Load(const WorkFolder& folder, std::vector<std::string> tail) {
  KeyBuffer keys;
  ScriptedOperator frontEnd(keys);
  StillClock clock;
  Console console(keys, frontEnd, clock);
  Files files(folder.path(), std::move(tail));
  AnalyzerState a;
  a.calFileName = kCorrectionFileName;
  Outcome outcome{Outcome::Loaded};
  try {
    LoadCorrectionFile(files, console, a);
  } catch (const ProgramEndSignal& end) {
    Expect(end.status == kExitCorrectionFile, "the loader ended with status " + std::to_string(end.status));
    outcome.kind = Outcome::Rejected;
    outcome.rejectionShown = ScreenShows(console.screen(), "周波数特製補正データ [BASE.DAT] に０のデータがあるか、"_sj);
  } catch (const FatalErrorSignal& fatal) {
    outcome.kind = Outcome::Failed;
    outcome.code = fatal.code;
  }
  outcome.bias = a.sweep.bias;
  outcome.attCs = a.sweep.attCs;
  outcome.attUv = a.sweep.attUv;
  outcome.table = a.calTable;
  CheckTextScreen(console.screen(), "loading BASE.DAT");
  return outcome;
}

// The line the loader reads: the bytes up to the first CR, NUL bytes left out; LF is no line end.
std::string FirstLine(const std::string& file) {
  std::string line;
  for (char c : file.substr(0, file.find('\r')))
    if (c != '\0') line.push_back(c);
  return line;
}

// The value of a field that is a plain decimal number between blanks ("  20", "11.5", "-0.5"),
// times the factor, rounded to the nearest integer with ties to even; nothing for any other field.
std::optional<double> PlainField(const std::string& line, int index) {
  const std::size_t at = index * 4;
  std::string field = at < line.size() ? line.substr(at, 4) : "";
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return 0.0;  // blanks, or past the end of the line: 0
  field = field.substr(first, field.find_last_not_of(' ') - first + 1);
  std::size_t digits = 0, points = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.') ++points;
    else if (!(c == '-' && i == 0)) return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  const double factor = index < 3 ? 1.0 : 12.0;
  return std::nearbyint(std::strtod(field.c_str(), nullptr) * factor);
}

int16_t& Setting(Outcome& o, int index) {
  if (index == 0) return o.bias;
  if (index == 1) return o.attCs;
  if (index == 2) return o.attUv;
  const int band = (index - 3) / 13, entry = (index - 3) % 13;
  return o.table[band][entry];
}

// A field that must not be 0: all but the last correction of band 1.
bool Required(int index) { return index != kFields - 1; }

void CheckOutcome(const std::string& file, Outcome& o, bool offsetOnCommandLine) {
  const std::string how = offsetOnCommandLine ? " (offset 450 on the command line)" : "";
  const std::string line = FirstLine(file);
  if (file.empty()) {
    Expect(o.kind == Outcome::Failed && o.code == FatalCode::EndOfFile, "an empty BASE.DAT did not end with error 62" + how);
    return;
  }
  if (line.size() > kLongestLine) {
    Expect(o.kind == Outcome::Failed && o.code == FatalCode::OutOfTextSpace, "a line too long did not end with error 14" + how);
    return;
  }
  Expect(o.kind != Outcome::Failed, "loading BASE.DAT failed with error " + std::to_string(CodeNumber(o.code)) + how);
  if (o.kind == Outcome::Rejected) Expect(o.rejectionShown, "a rejected BASE.DAT did not say so" + how);

  // Plain fields: each loads as its value; when all are plain, held in int16 and not 0 where
  // a value is required, the file loads, and a 0 or a value beyond int16 rejects it.
  bool allPlain = true, allFit = true, anyZero = false;
  for (int index = 0; index < kFields; ++index) {
    std::optional<double> value = PlainField(line, index);
    if (!value) {
      allPlain = false;
      continue;
    }
    // The file's offset must still be held in int16 when the command line replaces it.
    const bool fits = *value >= -32768.0 && *value <= 32767.0;
    allFit = allFit && fits;
    if (index == 0 && offsetOnCommandLine) value = kTailOffset;
    if (Required(index) && *value == 0.0) anyZero = true;
    if (o.kind == Outcome::Loaded && fits)
      Expect(Setting(o, index) == *value, "field " + std::to_string(index + 1) + " loaded as " +
                                              std::to_string(Setting(o, index)) + ", not " + std::to_string(*value) + how);
  }
  if (allPlain) {
    const bool loads = allFit && !anyZero;
    Expect((o.kind == Outcome::Loaded) == loads,
           std::string("a BASE.DAT of plain fields was ") + (loads ? "rejected" : "loaded") + how);
  }
  if (o.kind == Outcome::Loaded) {
    for (int index = 0; index < kFields; ++index)
      if (Required(index)) Expect(Setting(o, index) != 0, "field " + std::to_string(index + 1) + " loaded as 0" + how);
    for (int band = 0; band <= 1; ++band)
      for (int entry = 13; entry <= 15; ++entry) Expect(o.table[band][entry] == 0, "a correction beyond 12 was loaded" + how);
  }
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98::fuzz;
  static WorkFolder folder;
  const std::string file(reinterpret_cast<const char*>(data), size);
  folder.Write(dsa98::kCorrectionFileName, file);

  Outcome plain = Load(folder, {});
  CheckOutcome(file, plain, false);
  Outcome withOffset = Load(folder, {"450"});
  CheckOutcome(file, withOffset, true);
  // The offset on the command line changes the offset and nothing else.
  if (plain.kind == Outcome::Loaded) {
    Expect(withOffset.kind == Outcome::Loaded, "a BASE.DAT that loads was rejected with an offset on the command line");
    Expect(withOffset.bias == kTailOffset && withOffset.attCs == plain.attCs && withOffset.attUv == plain.attUv &&
               withOffset.table == plain.table,
           "the offset on the command line changed more than the offset");
  }
  return 0;
}
