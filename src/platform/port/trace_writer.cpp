#include "platform/port/trace_writer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "runtime/host_error.h"
#include "runtime/output_file.h"
#include "runtime/output_target.h"

namespace dsa98 {

TraceWriter::TraceWriter(const std::string& path, std::string name, int64_t limitBytes, const StopFlag* stop)
    : name_(std::move(name)), limit_(limitBytes), stop_(stop), block_(new char[kBufferSize]), at_(block_.get()) {
  // A stream (standard output, /dev/fd/N) is written where it stands: never emptied, and its
  // flags are the stream's own.
  OutputTarget where;
  if (std::error_code error = FindOutputTarget(path, where))
    throw HostError(HostErrorKind::Output, name_ + ": cannot be written: " + OutputErrorText(error));
  const bool stream = where.kind == OutputKind::Stream;
  if (stream) {
    if (std::error_code error = OpenInPlace(where, fd_))
      throw HostError(HostErrorKind::Output, name_ + ": cannot be written: " + OutputErrorText(error));
  } else {
    // Opened without waiting: a FIFO that no one reads is refused at once instead of holding the
    // program before its first step. It stays so: a write that has to wait for the reader waits
    // on the writer's thread, looking at the stop flag.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  }
  if (fd_ < 0 && errno == ENXIO)
    throw HostError(HostErrorKind::Output, name_ + ": cannot be written: a FIFO that no one reads");
  if (fd_ < 0) throw HostError(HostErrorKind::Output, name_ + ": cannot be written: " + std::strerror(errno));
  // The reservation and its giving back work from the file's start: not for a stream.
  struct stat file {};
  reserving_ = !stream && fstat(fd_, &file) == 0 && S_ISREG(file.st_mode);
  for (int k = 1; k < kBlocks; ++k) empty_.emplace_back(new char[kBufferSize]);
  SetRoom();
  try {
    writer_ = std::thread([this] { WriteBlocks(); });
  } catch (const std::system_error&) {
    // Without the thread the program writes each block itself.
  }
}

TraceWriter::~TraceWriter() {
  if (fd_ < 0) return;
  FinishWriting();
  GiveBackReserve();
  ::close(fd_);
}

void TraceWriter::SetRoom() {
  const int64_t left = std::max<int64_t>(limit_ - handedOver_, 0);
  room_ = block_.get() + std::min<int64_t>(left, static_cast<int64_t>(kBufferSize));
}

bool TraceWriter::MakeRoom(size_t size) {
  if (state_ != State::Writing || fd_ < 0) return false;
  const int64_t held = at_ - block_.get();
  if (handedOver_ + held + static_cast<int64_t>(size) > limit_) {
    Stop(State::StoppedAtLimit);
    return false;
  }
  return Flush();
}

void TraceWriter::AppendSlowly(std::string_view record) {
  if (!MakeRoom(record.size())) return;
  // A record larger than a block fills as many as it takes.
  while (record.size() > kBufferSize) {
    std::memcpy(at_, record.data(), kBufferSize);
    at_ += kBufferSize;
    record.remove_prefix(kBufferSize);
    if (!Flush()) return;
  }
  std::memcpy(at_, record.data(), record.size());
  at_ += record.size();
}

char* TraceWriter::ClaimSlowly(size_t size) {
  if (size > kBufferSize || !MakeRoom(size)) return nullptr;
  char* record = at_;
  at_ += size;
  return record;
}

bool TraceWriter::Flush() {
  const auto size = static_cast<size_t>(at_ - block_.get());
  handedOver_ += static_cast<int64_t>(size);
  int failed = 0;
  if (!writer_.joinable()) {
    failed = size > 0 && writeErrno_ == 0 ? WriteOut(block_.get(), size) : writeErrno_;
    if (failed != 0) writeErrno_ = failed;
  } else if (size > 0) {
    std::unique_lock lock(mutex_);
    full_.push_back(FullBlock{std::move(block_), size});
    changed_.notify_all();
    changed_.wait(lock, [this] { return !empty_.empty(); });
    block_ = std::move(empty_.back());
    empty_.pop_back();
    failed = writeErrno_;
  }
  at_ = block_.get();
  if (failed != 0) Fail(failed, "writing");
  // A trace that has stopped takes nothing more into the new block.
  if (state_ == State::Writing) SetRoom();
  else room_ = at_;
  return failed == 0;
}

void TraceWriter::FinishWriting() {
  Flush();
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  writer_.join();
  if (writeErrno_ != 0) Fail(writeErrno_, "writing");
}

// The file system writes into blocks reserved for the file several times faster than into new
// ones: 4 MB of port log a sweep at span 1600 took 1.6 ms of the system's time to write, 0.55 ms
// with the reservation. Each block is reserved just before it is written, never further ahead,
// so that a run killed where it stands (SIGKILL) leaves at most the block being written reserved
// beyond the file's end (reserving 16 MiB ahead was no faster). Only a hint: where the file
// system cannot reserve, nothing changes.
void TraceWriter::Reserve(int64_t end) {
  if (!reserving_ || end <= reserved_) return;
  const int64_t upTo = std::min(limit_, end);
  if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, reserved_, upTo - reserved_) != 0) {
    reserving_ = false;
    return;
  }
  reserved_ = upTo;
}

// The blocks reserved beyond the end of the trace are given back; the file keeps its size.
void TraceWriter::GiveBackReserve() {
  if (reserved_ > written_ && ftruncate(fd_, written_) == 0) reserved_ = written_;
}

void TraceWriter::WriteBlocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !full_.empty() || finishing_; });
    if (full_.empty()) return;
    FullBlock block = std::move(full_.front());
    full_.pop_front();
    const bool failedBefore = writeErrno_ != 0;
    lock.unlock();
    const int failed = failedBefore ? 0 : WriteOut(block.data.get(), block.size);
    lock.lock();
    if (failed != 0) writeErrno_ = failed;
    empty_.push_back(std::move(block.data));
    changed_.notify_all();
  }
}

int TraceWriter::WriteOut(const char* from, size_t size) {
  Reserve(written_ + static_cast<int64_t>(size));
  while (size > 0) {
    const ssize_t done = ::write(fd_, from, size);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!AwaitRoom()) return ECANCELED;
      continue;
    }
    if (done < 0) return errno;
    from += done;
    size -= static_cast<size_t>(done);
    written_ += done;
  }
  return 0;
}

// A FIFO whose reader is slow: waits until it takes bytes again, looking at the stop flag every
// few milliseconds. False when the flag was set: the run is ending, and the rest is not written.
bool TraceWriter::AwaitRoom() const {
  constexpr int kLookMs = 20;
  for (;;) {
    if (stop_ != nullptr && stop_->Requested()) return false;
    pollfd out{fd_, POLLOUT, 0};
    if (::poll(&out, 1, stop_ != nullptr ? kLookMs : -1) != 0) return true;
  }
}

void TraceWriter::Fail(int errnoValue, const char* what) {
  // The first failure is the one told; a failure outweighs a stop at the limit.
  if (state_ != State::Failed)
    failure_ = name_ + ": " + what + " failed: " + OutputErrorText({errnoValue, std::generic_category()});
  state_ = State::Failed;
  room_ = at_;
}

void TraceWriter::Stop(State state) {
  state_ = state;
  // Nothing more fits: every further record takes the slow path and is dropped there.
  room_ = at_;
}

namespace {

std::string LimitText(int64_t bytes) {
  if (bytes % 1'000'000 == 0) return std::to_string(bytes / 1'000'000) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string TraceWriter::Close() {
  if (fd_ < 0) return failure_;
  FinishWriting();
  GiveBackReserve();
  const int closed = ::close(fd_);
  const int closeErrno = errno;
  fd_ = -1;
  room_ = at_;  // nothing more is taken
  // On Linux the descriptor is closed even when close reports EINTR.
  if (closed != 0 && closeErrno != EINTR) Fail(closeErrno, "closing");
  if (state_ == State::Failed) return failure_;
  if (state_ == State::StoppedAtLimit)
    return name_ + ": stopped at the trace limit of " + LimitText(limit_) + "; the rest of the run is not in it";
  return {};
}

}  // namespace dsa98
