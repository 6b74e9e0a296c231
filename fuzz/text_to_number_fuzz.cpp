// libFuzzer target for the text conversions that see outside input: the number scan (correction
// file, prompted entries), the number texts of what it returns, and the Shift-JIS conversions.
// Built in the fuzz preset; see README.md in this folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/conversions.h"
#include "runtime/program_end.h"
#include "runtime/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98;
  const Text text(reinterpret_cast<const char*>(data), size);
  double value = TextToNumber(text);
  float single = static_cast<float>(value);
  if (std::isfinite(single)) {
    Text shown = SingleToText(single);
    // Seven significant digits: the text reads back within half a unit of the 7th digit.
    double back = TextToNumber(shown);
    if (std::fabs(back - single) > std::fabs(static_cast<double>(single)) * 5e-7) std::abort();
    FormatField("Zstep=####.## ", single);
    FormatField("Zstep=##.#### ", single);
  }
  try {
    RoundToInt16(value);
  } catch (const FatalErrorSignal& signal) {
    if (signal.code != FatalCode::Overflow) std::abort();
  }
  UpperCase(text);
  std::string utf8 = Utf8FromSjis(text);
  SjisFromUtf8Lossy(text);
  // Everything Utf8FromSjis writes is well-formed UTF-8, and every character but U+FFFD encodes.
  if (utf8.find("\xEF\xBF\xBD") == std::string::npos) {
    if (SjisFromUtf8(utf8) != text) {
      // Several codes of CP932 share a character (NEC and IBM duplicates); the way back must
      // at least reach the same characters.
      if (Utf8FromSjis(SjisFromUtf8(utf8)) != utf8) std::abort();
    }
  }
  return 0;
}
