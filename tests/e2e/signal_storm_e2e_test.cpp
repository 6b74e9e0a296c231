// A storm of signals: runs that save TEST.PRN and write every kind of output, each hit by one of
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGUSR1 at a moment drawn at random, from before the
// program has set up its signals to after it has ended. Whatever the moment, no temporary file is
// left, no input has changed, and the status says what was written: 0 with the new TEST.PRN and
// the captures, any other with the old TEST.PRN (but for a break in the last steps after the save,
// which says so).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr int kRuns = 200;
const std::string kOldTrace = "the previous trace\r\n";
const std::vector<std::string> kInputs = {"BASE.DAT", "keys.txt", "s.scene", "ref.csv"};

std::string Contents(const WorkFolder& work, const std::string& name) { return work.dir.Read(name); }

// A run of some sweeps that ends with key 7, its folder made anew.
struct StormRun {
  WorkFolder work{"500\n100\n\n\n\n7\n"};
  std::vector<std::string> inputsBefore;

  StormRun() {
    work.dir.Write("TEST.PRN", kOldTrace);
    work.dir.Write("s.scene", "seed 3\ncarrier 480 -30\n");
    work.dir.Write("ref.csv", "column,frequency_mhz,level_db\n1,450,-40\n2,550,-50\n");
    for (const std::string& name : kInputs) inputsBefore.push_back(Contents(work, name));
  }
  std::vector<std::string> Args() const {
    return work.Args({"--scene", work.At("s.scene"), "--reference", work.At("ref.csv"), "--csv", work.At("s.csv"),
                      "--text-dump", work.At("screen.txt"), "--screenshot", work.At("screen.png"), "--port-log",
                      work.At("ports.log")});
  }
};

TEST(SignalStorm, LeavesNoTemporaryNoChangedInputAndAStatusThatSaysWhatWasWritten) {
  // How long a run takes undisturbed: the signals come within a little more than that.
  const auto start = std::chrono::steady_clock::now();
  {
    StormRun calm;
    LiveRun run(calm.Args(), calm.work.path());
    ASSERT_EQ(run.Wait(), 0) << run.err();
  }
  const auto calmMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1};
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> pick(0, 4);
  std::uniform_int_distribution<int64_t> moment(0, calmMicroseconds * 5 / 4);
  int saved = 0, stopped = 0;
  for (int k = 0; k < kRuns; ++k) {
    StormRun storm;
    const int signal = signals[pick(random)];
    const auto at = std::chrono::microseconds(moment(random));
    LiveRun run(storm.Args(), storm.work.path());
    std::this_thread::sleep_for(at);
    run.Signal(signal);
    const int status = run.Wait(std::chrono::seconds(20));
    const std::string what = "run " + std::to_string(k) + ": " + strsignal(signal) + " after " +
                             std::to_string(at.count()) + " us, status " + std::to_string(status) + "\n" + run.err();
    ASSERT_NE(status, -1) << what;
    EXPECT_THAT(storm.work.Temporaries(), IsEmpty()) << what;
    for (std::size_t n = 0; n < kInputs.size(); ++n)
      EXPECT_EQ(Contents(storm.work, kInputs[n]), storm.inputsBefore[n]) << kInputs[n] << " changed; " << what;
    const std::string trace = Contents(storm.work, "TEST.PRN");
    if (status == 0) {
      ++saved;
      EXPECT_THAT(trace, StartsWith(" 500\r\n 100\r\n")) << what;
      EXPECT_THAT(Contents(storm.work, "screen.txt"), ::testing::Not(IsEmpty())) << what;
      EXPECT_THAT(Contents(storm.work, "s.csv"), StartsWith("# dsa98 sweep")) << what;
    } else {
      ++stopped;
      // 130 for the break, 128 + N for any other, before its handler was there or after.
      EXPECT_EQ(status, 128 + signal) << what;
      if (run.err().find("after TEST.PRN was saved") == std::string::npos) EXPECT_EQ(trace, kOldTrace) << what;
      else EXPECT_THAT(trace, StartsWith(" 500\r\n 100\r\n")) << what;
    }
    if (::testing::Test::HasFailure()) break;
  }
  // The moments reach both sides of the save.
  EXPECT_GT(saved, kRuns / 10);
  EXPECT_GT(stopped, kRuns / 10);
}

}  // namespace
}  // namespace dsa98::e2e
