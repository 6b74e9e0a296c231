#include "host/host_writer.h"

#include <system_error>
#include <utility>

#include "host/quiet_thread.h"

namespace dsa98 {

namespace {

void RunQuietly(const HostWriter::Job& job) noexcept {
  try {
    job();
  } catch (...) {
  }
}

}  // namespace

HostWriter::~HostWriter() { Finish(); }

void HostWriter::Hand(Job job) {
  std::unique_lock lock(mutex_);
  if (!started_ && !ended_) StartThread();
  if (kind_ == Kind::Newest) jobs_.clear();
  else room_.wait(lock, [this] { return jobs_.size() < kQueueLength || ended_; });
  if (ended_) {
    lock.unlock();
    RunQuietly(job);
    return;
  }
  jobs_.push_back(std::move(job));
  // Only a thread that waits for a job is woken: one that waits out the spacing takes the newest
  // when its time comes, and a wake-up for every sweep would cost more than the writing.
  if (idle_) jobReady_.notify_one();
}

// Called with the lock held.
void HostWriter::StartThread() {
  started_ = true;
  try {
    thread_ = QuietThread([this] { Work(); });
  } catch (const std::system_error&) {
    ended_ = true;
  }
}

void HostWriter::Work() {
  std::unique_lock lock(mutex_);
  std::chrono::steady_clock::time_point nextStart{};
  for (;;) {
    jobReady_.wait_until(lock, nextStart, [this] { return finishing_; });
    idle_ = true;
    jobReady_.wait(lock, [this] { return !jobs_.empty() || finishing_; });
    idle_ = false;
    if (jobs_.empty()) {
      ended_ = true;
      room_.notify_all();
      return;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    room_.notify_all();
    nextStart = std::chrono::steady_clock::now() + spacing_;
    lock.unlock();
    RunQuietly(job);
    lock.lock();
  }
}

void HostWriter::Finish() {
  bool started = false;
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    started = started_;
    if (!started) ended_ = true;
  }
  jobReady_.notify_all();
  if (started && thread_.joinable()) thread_.join();
}

}  // namespace dsa98
