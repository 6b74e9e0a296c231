// A thread that writes the host layer's files, so that the thread that asks for a file (the
// analyzer's, or a front end's) never waits for a disk or for a reader: it hands over a job that
// holds a copy of what is to be written, and goes on.
//
// Two kinds, for the two kinds of file:
//   - Newest: the CSV of every sweep. At most one job waits; a newer one takes its place, since
//     the file is replaced by every sweep anyway and a slow reader of a FIFO gets the newest.
//     A job starts no sooner than `spacing` after the one before it (but at once on Finish): a
//     run on the virtual clock sweeps thousands of times a second, and writing each one out would
//     take a processor's worth of the system's time from the analyzer for files that nobody can
//     read that fast. A real sweep takes a second or more.
//   - Queue: the snapshots and screenshots, new files each, written in turn. A caller waits for
//     room only when kQueueLength of them wait already.
// The thread starts with the first job and blocks the signals the program handles, so that their
// handlers run on the program's own threads. Where no thread can be started, a job runs at once
// on the caller's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace dsa98 {

class HostWriter {
 public:
  enum class Kind { Newest, Queue };
  using Job = std::function<void()>;
  // A job reports its own failures; an exception that escapes it is dropped.

  static constexpr std::size_t kQueueLength = 16;

  explicit HostWriter(Kind kind, std::chrono::milliseconds spacing = {}) : kind_(kind), spacing_(spacing) {}
  // Finishes.
  ~HostWriter();
  HostWriter(const HostWriter&) = delete;
  HostWriter& operator=(const HostWriter&) = delete;

  // Any thread but the writer's own.
  void Hand(Job job);
  // Returns once every job handed over has been done and the thread has ended; a job handed
  // over after that runs at once on the caller's thread. The owner's thread only.
  void Finish();

 private:
  void StartThread();
  void Work();

  const Kind kind_;
  const std::chrono::milliseconds spacing_;
  std::mutex mutex_;
  std::condition_variable jobReady_;  // for the thread: a job, or Finish
  std::condition_variable room_;      // for the callers: room in the queue, or the end
  std::deque<Job> jobs_;     // waiting, oldest first
  bool idle_ = false;        // the thread waits for a job
  bool started_ = false;     // the thread was asked for
  bool finishing_ = false;   // Finish was called: the thread ends once nothing waits
  bool ended_ = false;       // the thread has ended, or cannot be had: jobs run at once
  std::thread thread_;       // set once, under the lock; joined by Finish
};

}  // namespace dsa98
