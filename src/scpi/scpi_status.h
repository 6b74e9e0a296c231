// The SCPI error queue and the IEEE 488.2 status registers of one client.
//
// Every error has its standard number and text; a detail may follow the text after ";" (SCPI's
// own form: -113,"Undefined header;FREQ:CENTR"). The queue holds kErrorQueueSize entries; when it
// is full the newest is replaced by -350 "Queue overflow" and later ones are lost until it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace dsa98::scpi {

enum class ErrorCode : int16_t {
  None = 0,
  Command = -100,
  Syntax = -102,
  DataType = -104,
  ParameterNotAllowed = -108,
  MissingParameter = -109,
  UndefinedHeader = -113,
  HeaderSuffixOutOfRange = -114,
  InvalidSuffix = -131,
  Execution = -200,
  SettingsConflict = -221,
  DataOutOfRange = -222,
  IllegalParameterValue = -224,
  QueueOverflow = -350,
};

std::string_view ErrorText(ErrorCode code);

struct Error {
  ErrorCode code = ErrorCode::None;
  std::string detail;  // printable ASCII; may be empty
};

inline constexpr std::size_t kErrorQueueSize = 16;
// A detail longer than this is cut: it quotes what the client sent.
inline constexpr std::size_t kMaxErrorDetail = 60;

// The bits of the standard event status register.
enum EventBit : uint8_t {
  kOperationComplete = 1,
  kQueryError = 4,
  kDeviceError = 8,
  kExecutionError = 16,
  kCommandError = 32,
};

// The bits of the status byte.
enum StatusBit : uint8_t {
  kErrorAvailable = 4,     // the error queue is not empty (SCPI)
  kEventSummary = 32,      // ESR & ESE
  kMasterSummary = 64,     // STB & SRE, bit 6 left out
};

class Status {
 public:
  // Queues the error and sets its class's event bit.
  void Push(ErrorCode code, std::string_view detail = {});
  // The oldest error as the reply of :SYSTem:ERRor? gives it, or 0,"No error".
  std::string NextErrorReply();
  std::size_t errorCount() const { return errors_.size(); }
  // *CLS: the queue and the event register are emptied.
  void Clear();

  void SetEvent(uint8_t bits) { esr_ |= bits; }
  // *ESR?: read and cleared.
  uint8_t TakeEventRegister();
  uint8_t eventEnable = 0;    // *ESE
  uint8_t serviceEnable = 0;  // *SRE
  uint8_t StatusByte() const;

 private:
  std::deque<Error> errors_;
  uint8_t esr_ = 0;
};

// A text from the client made safe to quote in a reply: printable ASCII only (other bytes as
// "?"), a double quote doubled, at most kMaxErrorDetail bytes.
std::string QuotedDetail(std::string_view text);

}  // namespace dsa98::scpi
