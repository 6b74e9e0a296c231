// Key 7: TEST.PRN holds the trace of the last sweep. The trace is checked against the samples that
// crossed the port during that sweep (read back from the port log) and the correction of BASE.DAT,
// not against a stored copy of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/shipped_base_dat.h"

namespace dsa98::e2e {
namespace {

// The samples of the last sweep in a port log: each read of the status port carries one bit, ten
// bits a sample, most significant first; a setup frame starts with the write of 0F.
std::vector<int> SamplesOfLastSweep(const std::string& log) {
  std::vector<int> samples;
  int bits = 0, value = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line == "W 40 0F") {
      samples.clear();
      bits = value = 0;
    } else if (line.rfind("R 42 ", 0) == 0) {
      int status = std::stoi(line.substr(5), nullptr, 16);
      value = value * 2 + ((status & 4) ? 1 : 0);
      if (++bits == 10) {
        samples.push_back(value * 4);
        bits = value = 0;
      }
    }
  }
  return samples;
}

// What the analyzer adds to a column's peak, for a frequency of band 0 in whole MHz: the table
// holds one entry every 100 MHz from 0 MHz; the correction is the entry where the frequency's
// 100 MHz step begins, plus the straight-line share of the way to the next entry that the
// frequency has come into its step, rounded to a whole count (halves to even).
int Correction(int wholeMHz) {
  const auto& table = testing::ShippedBaseDat().counts[0];
  const int step = wholeMHz / 100;
  const double share = (wholeMHz - 100 * step) / 100.0;
  return table[step] + static_cast<int>(std::nearbyint(share * (table[step + 1] - table[step])));
}

std::vector<std::string> CrLfLines(const std::string& bytes, bool& onlyCrLf) {
  std::vector<std::string> lines;
  onlyCrLf = true;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      onlyCrLf = false;
      lines.push_back(bytes.substr(start));
      break;
    }
    std::string line = bytes.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) onlyCrLf = false;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

TEST(TestPrn, HoldsTheLastTraceAsTheSamplesAndTheCorrectionMakeIt) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  RunResult r = run.Run({"500", "100", "", "7"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes = run.ReadFile("TEST.PRN");
  bool onlyCrLf = false;
  std::vector<std::string> lines = CrLfLines(bytes, onlyCrLf);
  EXPECT_TRUE(onlyCrLf);
  ASSERT_EQ(lines.size(), 504u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], " 500");
  EXPECT_EQ(lines[1], " 100");
  EXPECT_EQ(lines[2], " " + std::to_string(testing::ShippedBaseDat().bias));
  EXPECT_EQ(lines[3], "");

  // Span 100: 2000 steps of 0.05 MHz from 450 MHz, four samples a column; a column's correction
  // is taken at the frequency of its first step, 450 MHz + 0.2 MHz a column, in whole MHz.
  std::vector<int> samples = SamplesOfLastSweep(r.portLog);
  ASSERT_EQ(samples.size(), 501u * 4);
  for (int column = 1; column <= 500; ++column) {
    int peak = 0;
    for (int j = 0; j < 4; ++j) peak = std::max(peak, samples[column * 4 + j]);
    const int wholeMHz = static_cast<int>(std::lround(450.0 + 0.2 * column));
    int expected = peak + Correction(wholeMHz);
    std::string text = (expected < 0 ? "" : " ") + std::to_string(expected);
    ASSERT_EQ(lines[3 + column], text) << "column " << column;
  }
}

TEST(TestPrn, ReplacesAnExistingFile) {
  AnalyzerRun run;
  run.UseShippedBaseDat();
  run.WriteFile("TEST.PRN", std::string(1000, 'x'));
  RunResult r = run.Run({"500", "100", "7"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes = run.ReadFile("TEST.PRN");
  EXPECT_EQ(bytes.substr(0, 6), " 500\r\n");
  EXPECT_EQ(bytes.find('x'), std::string::npos);
}

}  // namespace
}  // namespace dsa98::e2e
