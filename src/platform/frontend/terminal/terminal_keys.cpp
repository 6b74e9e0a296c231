#include "platform/frontend/terminal/terminal_keys.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "runtime/text.h"
#include "runtime/utf8.h"

namespace dsa98 {

namespace {

constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kEsc = 0x1B;

OperatorInput Editing(Key::Kind kind) { return OperatorInput::Typed(Key::Editing(kind)); }

}  // namespace

std::vector<OperatorInput> TerminalKeyDecoder::Feed(std::string_view bytes) {
  std::vector<OperatorInput> out;
  for (char c : bytes) Byte(static_cast<uint8_t>(c), out);
  return out;
}

void TerminalKeyDecoder::Byte(uint8_t byte, std::vector<OperatorInput>& out) {
  bool wasAfterCr = afterCr_;
  afterCr_ = false;
  switch (state_) {
    case State::Ground:
      if (byte == '\n' && wasAfterCr) return;
      Ground(byte, out);
      return;
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        pending_.clear();
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == kEsc && !altPrefix_) {
        altPrefix_ = true;  // some terminals send Alt as an ESC before the key's own sequence
      } else if (auto command = HostCommandOfAltKey(static_cast<char>(byte)); command && byte < 0x80) {
        state_ = State::Ground;
        altPrefix_ = false;
        out.push_back(OperatorInput::Host(*command));
      } else {
        // ESC and a key that is no host key, or ESC alone followed by another key: the ESC is
        // dropped.
        state_ = State::Ground;
        altPrefix_ = false;
        Ground(byte, out);
      }
      return;
    case State::Csi:
      if (byte == '[' && pending_.empty()) {
        state_ = State::LinuxFunction;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        CsiFinal(byte, out);
        altPrefix_ = false;
      } else if (byte >= 0x20 && byte <= 0x3F && pending_.size() < 32) {
        pending_ += static_cast<char>(byte);
      } else {
        // Not a sequence after all (or one too long to be a key): start afresh with this byte.
        state_ = State::Ground;
        Ground(byte, out);
      }
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (byte == 'D' || byte == 'C') {
        if (altPrefix_) out.push_back(OperatorInput::Host(MarkerMove(byte == 'C', false)));
        else out.push_back(Editing(byte == 'D' ? Key::Kind::Left : Key::Kind::Right));
      } else if (byte >= 'P' && byte <= 'S') {
        FunctionKey(byte - 'P' + 1, out);
      } else if (byte < 0x40 || byte > 0x7E) {
        Ground(byte, out);
      }
      altPrefix_ = false;
      return;
    case State::LinuxFunction:
      state_ = State::Ground;
      altPrefix_ = false;
      if (byte >= 'A' && byte <= 'E') FunctionKey(byte - 'A' + 1, out);
      else if (byte < 0x40 || byte > 0x7E) Ground(byte, out);
      return;
    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {
        // A character cut short: it is dropped, and the byte starts anew.
        state_ = State::Ground;
        Ground(byte, out);
        return;
      }
      pending_ += static_cast<char>(byte);
      if (--utf8Missing_ > 0) return;
      state_ = State::Ground;
      try {
        Text sjis = SjisFromUtf8(pending_);
        out.push_back(OperatorInput::Typed(Key::Character(std::move(sjis))));
      } catch (const std::invalid_argument&) {
        // A character Shift-JIS has no code for (or an overlong form): the PC-98 could not type it.
      }
      return;
  }
}

void TerminalKeyDecoder::Ground(uint8_t byte, std::vector<OperatorInput>& out) {
  if (byte >= 0x20 && byte <= 0x7E) {
    out.push_back(OperatorInput::Typed(Key::Character(Text(1, static_cast<char>(byte)))));
  } else if (byte == '\r' || byte == '\n') {
    out.push_back(Editing(Key::Kind::Enter));
    afterCr_ = byte == '\r';
  } else if (byte == 0x7F || byte == 0x08) {
    out.push_back(Editing(Key::Kind::Backspace));
  } else if (byte == kCtrlC) {
    out.push_back(OperatorInput::Break());
  } else if (byte == kEsc) {
    state_ = State::Escape;
  } else if (const std::size_t length = Utf8SequenceLength(byte); length > 1) {
    state_ = State::Utf8;
    pending_.assign(1, static_cast<char>(byte));
    utf8Missing_ = static_cast<int>(length - 1);
  }
  // Any other control byte, or a stray continuation byte, is no key.
}

void TerminalKeyDecoder::CsiFinal(uint8_t final, std::vector<OperatorInput>& out) {
  std::string_view params = pending_;
  const std::size_t semicolon = params.find(';');
  std::string_view first = params.substr(0, semicolon);
  // The modifiers (ESC [ 1 ; 5 D is Ctrl+Left) are 1 + a sum of Shift 1, Alt 2, Ctrl 4, Meta 8.
  int modifiers = 0;
  if (semicolon != std::string_view::npos) {
    const std::string_view second = params.substr(semicolon + 1);
    std::from_chars(second.data(), second.data() + second.size(), modifiers);
    modifiers = std::max(modifiers - 1, 0);
  }
  const bool alt = altPrefix_ || (modifiers & (2 | 8)) != 0;
  if (final == 'D' || final == 'C') {
    if (alt) out.push_back(OperatorInput::Host(MarkerMove(final == 'C', (modifiers & 1) != 0)));
    else out.push_back(Editing(final == 'D' ? Key::Kind::Left : Key::Kind::Right));
  } else if (final >= 'P' && final <= 'S') {
    FunctionKey(final - 'P' + 1, out);  // ESC [ 1 ; 2 P: a function key with a modifier
  } else if (final == '~') {
    int number = 0;
    std::from_chars(first.data(), first.data() + first.size(), number);
    if (number == 3) out.push_back(Editing(Key::Kind::Delete));
    // The numbers of the function keys skip 16 and 22.
    if (number >= 11 && number <= 15) FunctionKey(number - 10, out);
    if (number >= 17 && number <= 21) FunctionKey(number - 11, out);
    if (number >= 23 && number <= 24) FunctionKey(number - 12, out);
  }
}

void TerminalKeyDecoder::FunctionKey(int number, std::vector<OperatorInput>& out) {
  if (auto command = HostCommandOfFunctionKey(number)) out.push_back(OperatorInput::Host(*command));
}

}  // namespace dsa98
