// The file of --port-log or --port-vcd: written through a large buffer of its own, every write
// and the close checked, and stopped at a size limit so that a long run on the real clock cannot
// fill the disk.
//
// The file is the user's named output and grows for the whole run, so it is written in place
// (created or emptied when the run starts). The trace is taken in records (a line of the log, a
// time step of the VCD): a record that would take the file past the limit stops the trace, so the
// file ends with a whole record. A failed write stops it too; either way the rest of the run is
// not traced, and Close says so in one line.
//
// The records are gathered in blocks; each full block goes to a thread of the writer that writes
// it to the file, so that the system's work of writing runs beside the program instead of in it.
// The program waits for that thread only when every block is waiting to be written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/stop_flag.h"

namespace dsa98 {

class TraceWriter {
 public:
  // `name` says in messages which trace it is ("--port-log trace.log"). A file that cannot be
  // opened for writing is a HostError (Output). A write that waits for a FIFO's reader gives up
  // once `stop` is set (the trace has failed then), so that the run can end.
  TraceWriter(const std::string& path, std::string name, int64_t limitBytes, const StopFlag* stop = nullptr);
  // A writer not closed (the run ended before Close) writes what it holds, unchecked.
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // One record, whole or not at all.
  void Append(std::string_view record) {
    if (record.size() <= static_cast<size_t>(room_ - at_)) [[likely]] {
      std::memcpy(at_, record.data(), record.size());
      at_ += record.size();
      return;
    }
    AppendSlowly(record);
  }

  // Room for one record of `size` bytes (at most kBufferSize), to be filled at once by the caller;
  // nullptr when the record is not to be written (the trace has stopped or failed).
  char* Claim(size_t size) {
    if (size <= static_cast<size_t>(room_ - at_)) [[likely]] {
      char* record = at_;
      at_ += size;
      return record;
    }
    return ClaimSlowly(size);
  }

  enum class State { Writing, StoppedAtLimit, Failed };
  // Writes what is held and closes the file. Returns what the user is to be told on stderr, without
  // the program's name: empty when the trace is whole, else one line (the trace stopped at the
  // limit, or a write or the close failed).
  std::string Close();
  State state() const { return state_; }

  // The size of a block.
  static constexpr size_t kBufferSize = size_t{1} << 20;
  static constexpr int kBlocks = 4;

 private:
  // Out of the way of the fast paths above, which are inlined into every access of a trace.
  [[gnu::cold, gnu::noinline]] void AppendSlowly(std::string_view record);
  [[gnu::cold, gnu::noinline]] char* ClaimSlowly(size_t size);
  // Whether a record of `size` bytes is to be written after what the block holds; stops the
  // trace at the limit, and hands the block over when the record does not fit in it.
  bool MakeRoom(size_t size);
  // Hands the block being filled over to be written and takes an empty one; false (and Failed)
  // when a write has failed.
  bool Flush();
  // Hands every block over and waits until the writing thread has written them and ended.
  void FinishWriting();
  // The writing thread: each full block in turn, until FinishWriting.
  void WriteBlocks();
  // errno of a write the system refused (ECANCELED: the wait for a reader was broken off), or 0.
  int WriteOut(const char* from, size_t size);
  bool AwaitRoom() const;
  // Blocks of the file system reserved for the trace up to `end` (within the limit).
  void Reserve(int64_t end);
  void GiveBackReserve();
  void Fail(int errnoValue, const char* what);
  void Stop(State state);
  // room_ = the end of the block, or the place where the limit falls if that comes sooner.
  void SetRoom();

  std::string name_;
  int fd_ = -1;
  int64_t limit_;
  const StopFlag* stop_;
  int64_t handedOver_ = 0;  // bytes in the file or on their way to it
  std::unique_ptr<char[]> block_;  // the block being filled
  char* at_;
  char* room_;
  State state_ = State::Writing;
  std::string failure_;

  // Shared with the writing thread, under mutex_.
  struct FullBlock {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<FullBlock> full_;
  std::vector<std::unique_ptr<char[]>> empty_;
  bool finishing_ = false;
  int writeErrno_ = 0;  // of the first write that failed; the blocks after it are not written
  std::thread writer_;  // not joinable when it could not be started: the blocks are written here

  // The writing thread's own (or the program's, without that thread).
  int64_t written_ = 0;   // bytes in the file
  bool reserving_ = false;  // a regular file whose file system has reserved what was asked so far
  int64_t reserved_ = 0;  // bytes of the file reserved from its start
};

}  // namespace dsa98
