/*
 * Turns errors into queued replies and status bits for one client. Push records an error twice, as
 * an event bit and as a queue entry, and the two are then read and emptied independently.
 * StatusByte derives its value from both at each call, so it stores nothing that could go stale.
 */
#include "scpi/scpi_status.h"

namespace dsa98::scpi {

std::string_view ErrorText(ErrorCode code) {
  switch (code) {
    case ErrorCode::None: return "No error";
    case ErrorCode::Command: return "Command error";
    case ErrorCode::Syntax: return "Syntax error";
    case ErrorCode::DataType: return "Data type error";
    case ErrorCode::ParameterNotAllowed: return "Parameter not allowed";
    case ErrorCode::MissingParameter: return "Missing parameter";
    case ErrorCode::UndefinedHeader: return "Undefined header";
    case ErrorCode::HeaderSuffixOutOfRange: return "Header suffix out of range";
    case ErrorCode::InvalidSuffix: return "Invalid suffix";
    case ErrorCode::Execution: return "Execution error";
    case ErrorCode::SettingsConflict: return "Settings conflict";
    case ErrorCode::DataOutOfRange: return "Data out of range";
    case ErrorCode::IllegalParameterValue: return "Illegal parameter value";
    case ErrorCode::QueueOverflow: return "Queue overflow";
  }
  return "Error";
}

namespace {

// The class is the hundreds of the number: -113 gives kCommandError, -222 gives kExecutionError.
// None gives 0, which sets no bit.
uint8_t EventBitOf(ErrorCode code) {
  const int number = static_cast<int>(code);
  if (number <= -100 && number > -200) return kCommandError;
  if (number <= -200 && number > -300) return kExecutionError;
  if (number <= -300 && number > -400) return kDeviceError;
  if (number <= -400 && number > -500) return kQueryError;
  return 0;
}

}  // namespace

// The cut comes before the doubling, so 60 quotes from the client become 120 characters.
std::string QuotedDetail(std::string_view text) {
  std::string quoted;
  for (char c : text.substr(0, kMaxErrorDetail)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"') quoted += "\"\"";
    else quoted += (byte >= 0x20 && byte < 0x7F) ? c : '?';
  }
  return quoted;
}

// The event bit is set even when the queue has no room. Of 16 slots, 15 take errors as they come;
// the last takes only the overflow mark.
void Status::Push(ErrorCode code, std::string_view detail) {
  SetEvent(EventBitOf(code));
  if (errors_.size() >= kErrorQueueSize) return;
  if (errors_.size() == kErrorQueueSize - 1) {
    errors_.push_back(Error{ErrorCode::QueueOverflow, {}});
    return;
  }
  errors_.push_back(Error{code, QuotedDetail(detail)});
}

std::string Status::NextErrorReply() {
  if (errors_.empty()) return "0,\"No error\"";
  const Error error = errors_.front();
  errors_.pop_front();
  // The detail goes in as it is, because Push has already doubled its quotes.
  std::string reply = std::to_string(static_cast<int>(error.code)) + ",\"" + std::string(ErrorText(error.code));
  if (!error.detail.empty()) reply += ";" + error.detail;
  return reply + "\"";
}

// The enable masks keep their values.
void Status::Clear() {
  errors_.clear();
  esr_ = 0;
}

uint8_t Status::TakeEventRegister() {
  const uint8_t value = esr_;
  esr_ = 0;
  return value;
}

uint8_t Status::StatusByte() const {
  uint8_t stb = 0;
  if (!errors_.empty()) stb |= kErrorAvailable;
  if ((esr_ & eventEnable) != 0) stb |= kEventSummary;
  // Bit 6 is masked out so that the summary cannot feed itself: a queued error with serviceEnable
  // 4 gives 4 + 64 = 68.
  if ((stb & serviceEnable & ~kMasterSummary) != 0) stb |= kMasterSummary;
  return stb;
}

}  // namespace dsa98::scpi
