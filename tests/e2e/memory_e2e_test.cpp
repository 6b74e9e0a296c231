// Memory: an input larger than the memory the program may have is one line and status 2, and a
// reference costs a few times its size, not twenty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

// The sanitizers map terabytes of shadow memory and keep what is freed for a while: neither a
// limit of the address space nor the peak of the resident set means there what it means here.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A CSV of this program of 4 MiB, the most a reference may be: a million short rows, their
// frequencies in no order (so that they are sorted too).
std::string LargestReference() {
  std::string csv = "column,frequency_mhz,level_db\n";
  for (unsigned k = 0; csv.size() < (4u << 20) - 16; ++k) csv += "1," + std::to_string(k * 7919 % 997) + ",-3\n";
  return csv;
}

TEST(Memory, RunningOutIsOneLineAndStatus2) {
  if (kSanitized) GTEST_SKIP() << "a limit of the address space does not apply under a sanitizer";
  WorkFolder work("500\n100\n");
  // A key script of 15 MB, within the 16 MiB a script may hold.
  std::string script;
  const std::string line = std::string(4000, '9') + "\n";
  while (script.size() < 15'000'000) script += line;
  work.dir.Write("big.keys", script);
  work.dir.Write("ref.csv", LargestReference());
  for (const char* input : {"--keys", "--reference"}) {
    std::vector<std::string> args = work.Args({"--sweeps", "1"});
    if (std::string(input) == "--keys") args[5] = work.At("big.keys");
    else args.insert(args.end(), {"--reference", work.At("ref.csv")});
    LiveOptions options;
    options.addressSpaceLimit = rlim_t{32} << 20;  // the program itself needs some 25 MB
    LiveRun run(args, work.path(), options);
    EXPECT_EQ(run.Wait(), 2) << input;
    EXPECT_EQ(run.err(), "dsa98: out of memory\n") << input;
  }
}

TEST(Memory, TheLargestReferenceCostsAFewTimesItsSize) {
  if (kSanitized) GTEST_SKIP() << "the resident set of a sanitized program holds what it has freed";
  WorkFolder work("500\n100\n");
  work.dir.Write("ref.csv", LargestReference());
  LiveRun without(work.Args({"--sweeps", "1"}), work.path());
  ASSERT_EQ(without.Wait(), 0) << without.err();
  LiveRun with(work.Args({"--sweeps", "1", "--reference", work.At("ref.csv")}), work.path());
  ASSERT_EQ(with.Wait(), 0) << with.err();
  // The file's 4 MiB and 16 bytes a point, some 15 MB; it once took 35 MB more.
  EXPECT_LT(with.peakKilobytes() - without.peakKilobytes(), 6 * 4096) << with.peakKilobytes();
}

}  // namespace
}  // namespace dsa98::e2e
