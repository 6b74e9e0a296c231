#include "platform/frontend/window/window_keys.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "runtime/text.h"
#include "runtime/utf8.h"

namespace dsa98 {

namespace {

// The character a keypad key types, or nothing for the keys that type none.
const char* KeypadText(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_0: return "0";
    case SDL_SCANCODE_KP_1: return "1";
    case SDL_SCANCODE_KP_2: return "2";
    case SDL_SCANCODE_KP_3: return "3";
    case SDL_SCANCODE_KP_4: return "4";
    case SDL_SCANCODE_KP_5: return "5";
    case SDL_SCANCODE_KP_6: return "6";
    case SDL_SCANCODE_KP_7: return "7";
    case SDL_SCANCODE_KP_8: return "8";
    case SDL_SCANCODE_KP_9: return "9";
    case SDL_SCANCODE_KP_PERIOD: return ".";
    case SDL_SCANCODE_KP_COMMA: return ",";
    case SDL_SCANCODE_KP_PLUS: return "+";
    case SDL_SCANCODE_KP_MINUS: return "-";
    case SDL_SCANCODE_KP_MULTIPLY: return "*";
    case SDL_SCANCODE_KP_DIVIDE: return "/";
    case SDL_SCANCODE_KP_EQUALS: return "=";
    default: return nullptr;
  }
}

WindowInput Editing(Key::Kind kind) { return WindowInput::Of(Key::Editing(kind)); }

}  // namespace

std::vector<WindowInput> WindowKeyTranslator::Translate(const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
    return {WindowInput::Pointer(event.button.x, event.button.y)};
  if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK))
    return {WindowInput::Pointer(event.motion.x, event.motion.y)};
  if (event.type == SDL_TEXTINPUT) {
    std::string text = event.text.text;
    const bool echo = altEcho_ || (!keypadText_.empty() && text == keypadText_);
    keypadText_.clear();
    altEcho_ = false;
    if (echo) return {};
    return TextInput(text.c_str());
  }
  // Only the text input right after a keypad key can be its echo; anything between ends that.
  if (event.type == SDL_KEYDOWN) {
    keypadText_.clear();
    altEcho_ = false;
    return KeyDown(event.key);
  }
  if (event.type != SDL_KEYUP && event.type != SDL_TEXTEDITING) {
    keypadText_.clear();
    altEcho_ = false;
  }
  return {};
}

std::vector<WindowInput> WindowKeyTranslator::KeyDown(const SDL_KeyboardEvent& key) {
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  if (ctrl && key.keysym.sym == SDLK_c) return {WindowInput::Break()};
  if (std::vector<WindowInput> host = HostKey(key); !host.empty()) return host;
  if (const char* text = KeypadText(key.keysym.scancode); text && !ctrl) {
    keypadText_ = text;
    return {WindowInput::Of(Key::Character(text))};
  }
  switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {Editing(Key::Kind::Enter)};
    case SDLK_BACKSPACE: return {Editing(Key::Kind::Backspace)};
    case SDLK_DELETE: return {Editing(Key::Kind::Delete)};
    case SDLK_LEFT: return {Editing(Key::Kind::Left)};
    case SDLK_RIGHT: return {Editing(Key::Kind::Right)};
    case SDLK_F11: return key.repeat ? std::vector<WindowInput>{} : std::vector{WindowInput::FullScreen()};
    default: return {};
  }
}

// The function keys of the host layer (all but F11) and its Alt combinations.
std::vector<WindowInput> WindowKeyTranslator::HostKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  if (sym >= SDLK_F1 && sym <= SDLK_F12 && sym != SDLK_F11) {
    if (key.repeat && sym != SDLK_F9 && sym != SDLK_F10) return {};  // held: once; the peak search repeats
    const auto command = HostCommandOfFunctionKey(static_cast<int>(sym - SDLK_F1) + 1);
    return command ? std::vector{WindowInput::Host(*command)} : std::vector<WindowInput>{};
  }
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0, ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  if (!alt || ctrl) return {};
  if (sym == SDLK_LEFT || sym == SDLK_RIGHT)
    return {WindowInput::Host(MarkerMove(sym == SDLK_RIGHT, (key.keysym.mod & KMOD_SHIFT) != 0))};
  if (sym <= 0 || sym >= 0x80) return {};
  const auto command = HostCommandOfAltKey(static_cast<char>(sym));
  if (!command) return {};
  altEcho_ = true;
  return {WindowInput::Host(*command)};
}

std::vector<WindowInput> WindowKeyTranslator::TextInput(const char* utf8) {
  std::vector<WindowInput> keys;
  std::string_view rest(utf8);
  while (!rest.empty()) {
    // A byte that starts no character is one on its own (and no key).
    const std::size_t length =
        std::min(std::max<std::size_t>(1, Utf8SequenceLength(static_cast<unsigned char>(rest[0]))), rest.size());
    const std::string_view character = rest.substr(0, length);
    rest.remove_prefix(length);
    // Control characters are no text; SDL sends none, but a text of any origin is checked.
    if (static_cast<unsigned char>(character[0]) < 0x20 || character == "\x7F") continue;
    try {
      keys.push_back(WindowInput::Of(Key::Character(SjisFromUtf8(character))));
    } catch (const std::invalid_argument&) {
      // A character Shift-JIS has not: the PC-98 keyboard could not type it either.
    }
  }
  return keys;
}

}  // namespace dsa98
