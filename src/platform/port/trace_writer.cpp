#include "platform/port/trace_writer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/host_error.h"

namespace dsa98 {

TraceWriter::TraceWriter(const std::string& path, std::string name, int64_t limitBytes)
    : name_(std::move(name)), limit_(limitBytes), buffer_(new char[kBufferSize]), at_(buffer_.get()) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw HostError(HostErrorKind::Output, name_ + ": cannot be written: " + std::strerror(errno));
  SetRoom();
}

TraceWriter::~TraceWriter() {
  if (fd_ < 0) return;
  Flush();
  ::close(fd_);
}

void TraceWriter::SetRoom() {
  const int64_t left = std::max<int64_t>(limit_ - written_, 0);
  room_ = buffer_.get() + std::min<int64_t>(left, static_cast<int64_t>(kBufferSize));
}

bool TraceWriter::MakeRoom(size_t size) {
  if (state_ != State::Writing || fd_ < 0) return false;
  const int64_t held = at_ - buffer_.get();
  if (written_ + held + static_cast<int64_t>(size) > limit_) {
    Stop(State::StoppedAtLimit);
    return false;
  }
  return Flush();
}

void TraceWriter::AppendSlowly(std::string_view record) {
  if (!MakeRoom(record.size())) return;
  if (record.size() > kBufferSize) {  // larger than the buffer: written as it is
    WriteOut(record.data(), record.size());
    return;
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
  const bool written = WriteOut(buffer_.get(), static_cast<size_t>(at_ - buffer_.get()));
  at_ = buffer_.get();
  if (state_ == State::Writing) SetRoom();
  return written;
}

bool TraceWriter::WriteOut(const char* from, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd_, from, size);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      Fail(errno, "writing");
      return false;
    }
    from += done;
    size -= static_cast<size_t>(done);
    written_ += done;
  }
  return true;
}

void TraceWriter::Fail(int errnoValue, const char* what) {
  // The first failure is the one told; a failure outweighs a stop at the limit.
  if (state_ != State::Failed) failure_ = name_ + ": " + what + " failed: " + std::strerror(errnoValue);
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
  Flush();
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
