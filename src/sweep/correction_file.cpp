#include "sweep/correction_file.h"

#include <cmath>
#include <limits>

#include "console/console.h"
#include "runtime/conversions.h"
#include "runtime/files.h"
#include "runtime/program_end.h"
#include "model/analyzer_state.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {

namespace {

constexpr int16_t kChannel = 1;
constexpr int16_t kFieldWidth = 4;
constexpr int16_t kEntriesLoaded = 13;       // entries 0..12 of each band
constexpr int16_t kFirstCorrection = 13;     // position of band 0 entry 0
constexpr int16_t kBandWidth = 52;           // 13 fields of 4 characters
constexpr double kCountsPerFileUnit = 12.0;  // one file unit of a correction, in A/D counts

struct CorrectionLine {
  Text text;
  // Set when a value rounds outside int16: the field cannot be held, the file is rejected.
  bool unholdable = false;

  // The field at `position` (1-based, 4 characters) times `factor`, rounded to int16. The product
  // is a double: the scanner's result is one, and so is the factor.
  int16_t Field(int16_t position, double factor) {
    const double value = TextToNumber(MidText(text, position, kFieldWidth)) * factor;
    try {
      return RoundToInt16(value);
    } catch (const FatalErrorSignal& error) {
      if (error.code != FatalCode::Overflow) throw;
      unholdable = true;
      return 0;
    }
  }
};

// The single nearest to a double; beyond the single's range an infinity, which no range test passes.
float ToSingle(double value) {
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// A number of 100 to 999 on the command line replaces the file's display offset; anything else
// (also a text that is no number, which scans as 0) is ignored without a message.
void ApplyCommandLineOffset(const Text& tail, SweepSettings& s) {
  if (tail.empty()) return;
  const float v = ToSingle(TextToNumber(tail));
  if (v >= 100.0f && v <= 999.0f) s.bias = RoundToInt16(v);
}

// A zero marks a missing value. Band 1 entry 12 is not looked at; a negative value is present.
bool HasZero(const SweepSettings& s, const CalTable& calTable) {
  if (s.bias == 0 || s.attCs == 0 || s.attUv == 0 || calTable[0][12] == 0) return true;
  for (int i = 0; i <= 11; ++i)
    if (calTable[0][i] == 0 || calTable[1][i] == 0) return true;
  return false;
}

[[noreturn]] void RejectFile(Console& console, const Text& calFileName) {
  console.WriteText("", TextEnd::LineEnd);
  console.WriteText("周波数特製補正データ ["_sj, TextEnd::Stay);
  console.WriteText(calFileName, TextEnd::Stay);
  console.WriteText("] に０のデータがあるか、"_sj, TextEnd::LineEnd);
  console.WriteText("ファイルを読み込みむことができませんでした。"_sj, TextEnd::LineEnd);
  console.WriteText("", TextEnd::LineEnd);
  console.EndProgram(kExitCorrectionFile);
}

}  // namespace

void LoadCorrectionFile(Files& files, Console& console, AnalyzerState& a) {
  files.OpenForInput(a.calFileName, kChannel);
  CorrectionLine line{files.ReadLine(kChannel)};

  // Fields are cut by position alone, so a number never runs over into its neighbour.
  a.sweep.bias = line.Field(1, 1.0);
  a.sweep.attCs = line.Field(5, 1.0);
  a.sweep.attUv = line.Field(9, 1.0);
  for (int16_t band = 0; band <= 1; ++band)
    for (int16_t j = 0; j < kEntriesLoaded; ++j)
      a.calTable[band][j] =
          line.Field(static_cast<int16_t>(kFirstCorrection + kBandWidth * band + kFieldWidth * j), kCountsPerFileUnit);
  files.CloseFile(kChannel);
  // The state in which the level scale reads dBm at the input; the command line's offset is a
  // display offset like the keys U and D.
  a.levelReference = LevelReference{a.sweep.bias, a.sweep.attCs, a.sweep.attUv};

  ApplyCommandLineOffset(files.CommandLineText(), a.sweep);

  if (line.unholdable || HasZero(a.sweep, a.calTable)) RejectFile(console, a.calFileName);
}

}  // namespace dsa98
