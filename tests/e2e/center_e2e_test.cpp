// A centre that cannot be planned never reaches a sweep: the prompt asks again, and the keys 6 and
// 4 stop at the last centre that can be planned. (It used to end the first sweep with the overflow
// report.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> Rows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream in(dump);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

TEST(Center, ThatCannotBePlannedIsAskedAgain) {
  for (const char* center : {"32767", "40000", "1e30", "-33000"}) {
    WorkFolder work(std::string(center) + "\n500\n");
    LiveRun run(work.Args({"--text-dump", work.At("screen.txt")}), work.path());
    // The key script ends at the span prompt.
    EXPECT_EQ(run.Wait(), 2) << center;
    std::vector<std::string> rows = Rows(work.dir.Read("screen.txt"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_THAT(rows[1], StartsWith(std::string("Center MHz ? ") + center));
    EXPECT_THAT(rows[3], StartsWith("再入力してください"));
    EXPECT_THAT(rows[4], StartsWith("Center MHz ? 500"));
    EXPECT_THAT(rows[5], StartsWith("Span   MHz ? "));
  }
}

TEST(Center, KeysSixAndFourStopAtTheLastCenterThatCanBePlanned) {
  for (const char* keys : {"31900\n1600\n6666666666\n6666666666\n", "-31900\n1600\n4444444444\n4444444444\n"}) {
    WorkFolder work(keys);
    LiveRun run(work.Args({"--sweeps", "3", "--text-dump", work.At("screen.txt")}), work.path());
    EXPECT_EQ(run.Wait(), 0) << keys << run.err();
    EXPECT_THAT(work.dir.Read("screen.txt"), HasSubstr("Zspan= 1600")) << keys;
  }
}

}  // namespace
}  // namespace dsa98::e2e
