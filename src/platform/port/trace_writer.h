// The file of --port-log or --port-vcd: written through a large buffer of its own, every write
// and the close checked, and stopped at a size limit so that a long run on the real clock cannot
// fill the disk.
//
// The file is the user's named output and grows for the whole run, so it is written in place
// (created or emptied when the run starts). The trace is taken in records (a line of the log, a
// time step of the VCD): a record that would take the file past the limit stops the trace, so the
// file ends with a whole record. A failed write stops it too; either way the rest of the run is
// not traced, and Close says so in one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace dsa98 {

class TraceWriter {
 public:
  // `name` says in messages which trace it is ("--port-log trace.log"). A file that cannot be
  // opened for writing is a HostError (Output).
  TraceWriter(const std::string& path, std::string name, int64_t limitBytes);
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

  static constexpr size_t kBufferSize = size_t{1} << 20;

 private:
  void AppendSlowly(std::string_view record);
  char* ClaimSlowly(size_t size);
  // Whether a record of `size` bytes is to be written after what the buffer holds; stops the
  // trace at the limit, and writes the buffer out when the record does not fit in it.
  bool MakeRoom(size_t size);
  // Writes the buffer out and empties it; false (and Failed) when the system refuses.
  bool Flush();
  bool WriteOut(const char* from, size_t size);
  void Fail(int errnoValue, const char* what);
  void Stop(State state);
  // room_ = the end of the buffer, or the place where the limit falls if that comes sooner.
  void SetRoom();

  std::string name_;
  int fd_ = -1;
  int64_t limit_;
  int64_t written_ = 0;  // bytes already in the file
  std::unique_ptr<char[]> buffer_;
  char* at_;
  char* room_;
  State state_ = State::Writing;
  std::string failure_;
};

}  // namespace dsa98
