// libFuzzer target for the reference file of --reference: any bytes either parse into a trace of
// levels at ascending frequencies, or are refused with an input error that names the file. A CSV
// of this program parses into one point a row with its level in dBm, a TEST.PRN into its 500
// columns with their values, whose levels the level model makes later.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_finding.h"
#include "host/host_csv.h"
#include "runtime/host_error.h"

namespace dsa98::fuzz {
namespace {

const std::string kName = "fuzzed.csv";

void CheckParsed(const ReferenceTrace& reference) {
  Expect(!reference.mhz.empty(), "a reference without points was taken");
  const bool levels = reference.values.empty();
  Expect(reference.mhz.size() == (levels ? reference.dbm.size() : reference.values.size()),
         "a reference has more frequencies than levels or values, or fewer");
  Expect(levels || reference.dbm.empty(), "a reference has both levels and values");
  Expect(reference.source == kName, "a reference does not name its file");
  for (std::size_t i = 0; i < reference.mhz.size(); ++i) {
    Expect(std::isfinite(reference.mhz[i]), "a reference point's frequency is no number");
    if (levels) Expect(!std::isinf(reference.dbm[i]), "a reference point's level is infinite");
    if (i > 0) Expect(reference.mhz[i - 1] <= reference.mhz[i], "the reference's frequencies do not ascend");
  }
}

void CheckRefused(const HostError& error) {
  Expect(error.kind() == HostErrorKind::Input, "a bad reference is not an input error");
  Expect(std::string_view(error.what()).find(kName) != std::string_view::npos, "a refusal does not name the file");
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dsa98;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    fuzz::CheckParsed(ParseReference(text, fuzz::kName));
  } catch (const HostError& error) {
    fuzz::CheckRefused(error);
  }
  return 0;
}
