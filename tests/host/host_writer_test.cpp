// The host layer's writer threads: the newest CSV takes the place of one that waits, the queue
// writes every file in turn, the end waits for them all, and a job after the end runs at once.
#include "host/host_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace dsa98 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The numbers of the jobs that ran, in the order they ran.
class Ran {
 public:
  HostWriter::Job Job(int number) {
    return [this, number] {
      std::lock_guard lock(mutex_);
      numbers_.push_back(number);
    };
  }
  std::vector<int> numbers() {
    std::lock_guard lock(mutex_);
    return numbers_;
  }

 private:
  std::mutex mutex_;
  std::vector<int> numbers_;
};

TEST(HostWriterTest, TheNewestJobTakesThePlaceOfOneThatWaits) {
  HostWriter writer(HostWriter::Kind::Newest);
  Ran ran;
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future().share();
  writer.Hand([&] {
    started.set_value();
    released.wait();
  });
  started.get_future().wait();
  for (int n = 2; n <= 5; ++n) writer.Hand(ran.Job(n));  // while the first one writes
  release.set_value();
  writer.Finish();
  EXPECT_EQ(ran.numbers(), std::vector<int>{5});
}

TEST(HostWriterTest, TheQueueDoesEveryJobInTurnAndTheCallerWaitsOnlyForRoom) {
  HostWriter writer(HostWriter::Kind::Queue);
  Ran ran;
  std::vector<int> expected;
  for (int n = 0; n < static_cast<int>(3 * HostWriter::kQueueLength); ++n) {
    writer.Hand(ran.Job(n));
    expected.push_back(n);
  }
  writer.Finish();
  EXPECT_EQ(ran.numbers(), expected);
}

TEST(HostWriterTest, JobsRunOnTheWritersThreadUntilTheEndAndOnTheCallersAfterIt) {
  HostWriter writer(HostWriter::Kind::Queue);
  std::thread::id before, after;
  writer.Hand([&] { before = std::this_thread::get_id(); });
  writer.Finish();
  EXPECT_NE(before, std::thread::id()) << "done before Finish returned";
  EXPECT_NE(before, std::this_thread::get_id());
  writer.Hand([&] { after = std::this_thread::get_id(); });
  EXPECT_EQ(after, std::this_thread::get_id());
}

TEST(HostWriterTest, AJobThatThrowsStopsNoOther) {
  HostWriter writer(HostWriter::Kind::Queue);
  Ran ran;
  writer.Hand([] { throw std::runtime_error("a fault"); });
  writer.Hand(ran.Job(2));
  writer.Finish();
  EXPECT_EQ(ran.numbers(), std::vector<int>{2});
}

// The spacing holds the next job back (a lower bound, which a busy machine only lengthens), and
// the end does not wait for it.
TEST(HostWriterTest, TheSpacingHoldsTheNextJobBackButNotTheEnd) {
  {
    HostWriter writer(HostWriter::Kind::Newest, 300ms);
    Clock::time_point first{}, second{};
    std::promise<void> firstDone;
    writer.Hand([&] {
      first = Clock::now();
      firstDone.set_value();
    });
    firstDone.get_future().wait();
    std::promise<void> secondDone;
    writer.Hand([&] {
      second = Clock::now();
      secondDone.set_value();
    });
    secondDone.get_future().wait();
    EXPECT_GE(second - first, 300ms);
  }
  HostWriter writer(HostWriter::Kind::Newest, 1h);
  Ran ran;
  std::promise<void> firstDone;
  writer.Hand([&] { firstDone.set_value(); });
  firstDone.get_future().wait();
  writer.Hand(ran.Job(2));
  const auto finishing = Clock::now();
  writer.Finish();
  EXPECT_LT(Clock::now() - finishing, 1min);
  EXPECT_EQ(ran.numbers(), std::vector<int>{2});
}

}  // namespace
}  // namespace dsa98
