#include "platform/frontend/terminal_keys.h"

#include <stdexcept>

#include "runtime/text.h"

namespace dsa98 {

namespace {

constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kEsc = 0x1B;

TerminalInput Editing(Key::Kind kind) { return TerminalInput{TerminalInput::Kind::Key, Key::Editing(kind)}; }

// How many continuation bytes follow a UTF-8 lead byte; -1 for a byte that starts no character.
int ContinuationCount(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 1;
  if (byte >= 0xE0 && byte <= 0xEF) return 2;
  if (byte >= 0xF0 && byte <= 0xF4) return 3;
  return -1;
}

}  // namespace

std::vector<TerminalInput> TerminalKeyDecoder::Feed(std::string_view bytes) {
  std::vector<TerminalInput> out;
  for (char c : bytes) Byte(static_cast<uint8_t>(c), out);
  return out;
}

void TerminalKeyDecoder::Byte(uint8_t byte, std::vector<TerminalInput>& out) {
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
      } else {
        // ESC and a key (Alt+key), or ESC alone followed by another key: the ESC is dropped.
        state_ = State::Ground;
        Ground(byte, out);
      }
      return;
    case State::Csi:
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        CsiFinal(byte, out);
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
      if (byte == 'D') out.push_back(Editing(Key::Kind::Left));
      else if (byte == 'C') out.push_back(Editing(Key::Kind::Right));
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
        out.push_back(TerminalInput{TerminalInput::Kind::Key, Key::Character(std::move(sjis))});
      } catch (const std::invalid_argument&) {
        // A character Shift-JIS has no code for (or an overlong form): the PC-98 could not type it.
      }
      return;
  }
}

void TerminalKeyDecoder::Ground(uint8_t byte, std::vector<TerminalInput>& out) {
  if (byte >= 0x20 && byte <= 0x7E) {
    out.push_back(TerminalInput{TerminalInput::Kind::Key, Key::Character(Text(1, static_cast<char>(byte)))});
  } else if (byte == '\r' || byte == '\n') {
    out.push_back(Editing(Key::Kind::Enter));
    afterCr_ = byte == '\r';
  } else if (byte == 0x7F || byte == 0x08) {
    out.push_back(Editing(Key::Kind::Backspace));
  } else if (byte == kCtrlC) {
    out.push_back(TerminalInput::Break());
  } else if (byte == kEsc) {
    state_ = State::Escape;
  } else if (int missing = ContinuationCount(byte); missing > 0) {
    state_ = State::Utf8;
    pending_.assign(1, static_cast<char>(byte));
    utf8Missing_ = missing;
  }
  // Any other control byte, or a stray continuation byte, is no key.
}

void TerminalKeyDecoder::CsiFinal(uint8_t final, std::vector<TerminalInput>& out) {
  // Modifiers (ESC [ 1 ; 5 D) do not change what the key is.
  std::string_view params = pending_;
  std::string_view first = params.substr(0, params.find(';'));
  if (final == 'D') out.push_back(Editing(Key::Kind::Left));
  else if (final == 'C') out.push_back(Editing(Key::Kind::Right));
  else if (final == '~' && first == "3") out.push_back(Editing(Key::Kind::Delete));
}

}  // namespace dsa98
