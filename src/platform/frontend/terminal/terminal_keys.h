// The bytes a terminal sends for the keys typed, decoded into the analyzer's keys.
//
// The decoder is fed whatever one read returned; a UTF-8 character or an escape sequence split
// across two reads is completed by the next one. Printable ASCII and every UTF-8 character that
// Shift-JIS can encode become character keys; Enter (CR, LF, or CR LF as one), Backspace (DEL or
// BS), Delete (ESC [ 3 ~) and the left and right arrows (ESC [ D / ESC [ C, or ESC O D / ESC O C)
// become editing keys; Ctrl+C is the break. The function keys (ESC O P..S, ESC [ 11~ .. 24~, and
// the Linux console's ESC [ [ A..E), the Alt combinations of host_keys.h (ESC and the key) and
// Alt with an arrow (ESC [ 1 ; 3 D, or ESC ESC [ D) are host keys, for the host layer and never
// for the analyzer. Everything else is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "host/host_keys.h"
#include "host/input_router.h"

namespace dsa98 {

class TerminalKeyDecoder {
 public:
  // Decodes the bytes; the input that is complete is returned, a started sequence is kept.
  std::vector<OperatorInput> Feed(std::string_view bytes);

 private:
  enum class State : uint8_t { Ground, Escape, Csi, Ss3, LinuxFunction, Utf8 };

  void Byte(uint8_t byte, std::vector<OperatorInput>& out);
  void Ground(uint8_t byte, std::vector<OperatorInput>& out);
  void CsiFinal(uint8_t final, std::vector<OperatorInput>& out);
  void FunctionKey(int number, std::vector<OperatorInput>& out);

  State state_ = State::Ground;
  std::string pending_;     // the bytes of a started UTF-8 character, or the parameters of a CSI
  int utf8Missing_ = 0;     // continuation bytes still to come
  bool afterCr_ = false;    // the last byte was CR: an LF right after it belongs to the same Enter
  bool altPrefix_ = false;  // ESC ESC: the sequence that follows comes with Alt
};

}  // namespace dsa98
