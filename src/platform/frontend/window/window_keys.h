// The window's keyboard: SDL's events turned into the analyzer's keys and the window's own keys.
//
// Printable characters come from SDL's text input, so that "+", "<", ">" and "?" arrive as what
// the keyboard layout makes of them; every UTF-8 character that Shift-JIS can encode becomes a
// character key, the others are dropped. Enter (also on the keypad), Backspace, Delete and the
// left and right arrows come from key presses. Ctrl+C is the break. The keypad always types its
// digits, signs and point, whatever the Num Lock state, as the PC-98's keypad does. F11 belongs to
// the window (full screen); the other function keys, the Alt combinations of host_keys.h and the
// mouse to the host layer; none of them reaches the analyzer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "host/host_keys.h"
#include "host/input_router.h"

// SDL's types, declared here so that the window's users do not take in SDL's headers.
union SDL_Event;
struct SDL_KeyboardEvent;

namespace dsa98 {

// What an event means: the operator's input, or one of the window's own: full screen, or the left
// button at a point of the window (which the window turns into the marker's column).
struct WindowInput {
  enum class Kind : uint8_t { Operator, FullScreen, Pointer };
  Kind kind = Kind::Operator;
  OperatorInput input;  // Kind::Operator
  int x = 0, y = 0;     // Kind::Pointer: where the left button is, in window points

  static WindowInput Of(OperatorInput input) { return WindowInput{Kind::Operator, std::move(input)}; }
  static WindowInput Of(Key key) { return Of(OperatorInput::Typed(std::move(key))); }
  static WindowInput Host(HostCommand command) { return Of(OperatorInput::Host(command)); }
  static WindowInput Break() { return Of(OperatorInput::Break()); }
  static WindowInput FullScreen() { return WindowInput{Kind::FullScreen, {}}; }
  static WindowInput Pointer(int x, int y) { return WindowInput{Kind::Pointer, {}, x, y}; }
  friend bool operator==(const WindowInput&, const WindowInput&) = default;
};

class WindowKeyTranslator {
 public:
  // What one event means; most events mean nothing.
  std::vector<WindowInput> Translate(const SDL_Event& event);

 private:
  std::vector<WindowInput> KeyDown(const SDL_KeyboardEvent& key);
  std::vector<WindowInput> TextInput(const char* utf8);

  std::vector<WindowInput> HostKey(const SDL_KeyboardEvent& key);

  // A keypad key with Num Lock on, and an Alt combination, also send their character as text
  // input, right after the key press: that text is the same key and is dropped once.
  std::string keypadText_;
  bool altEcho_ = false;
};

}  // namespace dsa98
