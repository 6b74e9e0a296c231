// The window's keys: what each SDL event becomes.
#include "platform/frontend/window/window_keys.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dsa98 {
namespace {

SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode code, uint16_t mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = code;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event TextInput(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// A button press (button: which) or a motion (button: the state of the buttons).
SDL_Event Mouse(uint32_t type, int x, int y, int button) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = x, event.motion.y = y;
    event.motion.state = static_cast<uint32_t>(button);
  } else {
    event.button.x = x, event.button.y = y;
    event.button.button = static_cast<uint8_t>(button);
  }
  return event;
}

WindowInput Char(const char* sjis) { return WindowInput::Of(Key::Character(sjis)); }
WindowInput Edit(Key::Kind kind) { return WindowInput::Of(Key::Editing(kind)); }

struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<WindowInput> expected;
};

class WindowKeysTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowKeysTest, EventsBecomeKeys) {
  WindowKeyTranslator translator;
  std::vector<WindowInput> got;
  for (const SDL_Event& event : GetParam().events)
    for (const WindowInput& input : translator.Translate(event)) got.push_back(input);
  EXPECT_EQ(got, GetParam().expected);
}

const WindowInput kBreak = WindowInput::Break();

INSTANTIATE_TEST_SUITE_P(
    Events, WindowKeysTest,
    ::testing::Values(
        // The key press of a printable key gives nothing; its text input gives the character.
        Case{"PrintableFromTextInput",
             {KeyDown(SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_SHIFT), TextInput(">"), TextInput("+"), TextInput("?")},
             {Char(">"), Char("+"), Char("?")}},
        Case{"JapaneseTextIsShiftJis", {TextInput("漢a")}, {Char("\x8A\xBF"), Char("a")}},
        Case{"UnencodableCharactersAreDropped", {TextInput("€😀5")}, {Char("5")}},
        // A byte that starts no character is dropped alone, not with the bytes after it.
        Case{"AStrayByteTakesNothingWithIt", {TextInput("\xC0" "A\xFF" "bcd")}, {Char("A"), Char("b"), Char("c"), Char("d")}},
        Case{"EditingKeys",
             {KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN), KeyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER),
              KeyDown(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), KeyDown(SDLK_DELETE, SDL_SCANCODE_DELETE),
              KeyDown(SDLK_LEFT, SDL_SCANCODE_LEFT), KeyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT)},
             {Edit(Key::Kind::Enter), Edit(Key::Kind::Enter), Edit(Key::Kind::Backspace), Edit(Key::Kind::Delete),
              Edit(Key::Kind::Left), Edit(Key::Kind::Right)}},
        Case{"CtrlCIsTheBreak", {KeyDown(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)}, {kBreak}},
        Case{"PlainCIsText", {KeyDown(SDLK_c, SDL_SCANCODE_C), TextInput("c")}, {Char("c")}},
        // Num Lock on: the keypad's text input follows its key press and is the same key.
        Case{"KeypadWithNumLockIsOneKey",
             {KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), TextInput("8"),
              KeyDown(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM), TextInput("+")},
             {Char("8"), Char("+")}},
        // Num Lock off: the keypad still types its digits, not arrows.
        Case{"KeypadWithoutNumLockTypesDigits",
             {KeyDown(SDLK_KP_4, SDL_SCANCODE_KP_4), KeyDown(SDLK_KP_6, SDL_SCANCODE_KP_6)},
             {Char("4"), Char("6")}},
        // Only the text right after a keypad key is its echo: a later "8" from the main keys counts.
        Case{"AnEightAfterTheKeypadsEchoCounts",
             {KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), KeyDown(SDLK_8, SDL_SCANCODE_8), TextInput("8")},
             {Char("8"), Char("8")}},
        Case{"FunctionKeysNeverReachTheAnalyzer",
             {KeyDown(SDLK_F11, SDL_SCANCODE_F11), KeyDown(SDLK_F12, SDL_SCANCODE_F12),
              KeyDown(SDLK_F1, SDL_SCANCODE_F1), KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)},
             {WindowInput::FullScreen(), WindowInput::Host(HostCommand::Screenshot), WindowInput::Host(HostCommand::Help)}},
        // The host keys, and the text that SDL sends after an Alt combination, which is dropped.
        Case{"HostKeysNeverReachTheAnalyzer",
             {KeyDown(SDLK_F2, SDL_SCANCODE_F2), KeyDown(SDLK_F10, SDL_SCANCODE_F10),
              KeyDown(SDLK_m, SDL_SCANCODE_M, KMOD_LALT), TextInput("m"),
              KeyDown(SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_LALT | KMOD_LSHIFT), TextInput("<"),
              KeyDown(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT), KeyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RALT | KMOD_LSHIFT)},
             {WindowInput::Host(HostCommand::MaxHold), WindowInput::Host(HostCommand::NextPeakRight),
              WindowInput::Host(HostCommand::MaxHold), WindowInput::Host(HostCommand::NextPeakLeft),
              WindowInput::Host(HostCommand::MarkerLeft), WindowInput::Host(HostCommand::MarkerRightTen)}},
        // Alt with a key that is no host key types the key, as before; the next key's text is its own.
        Case{"AltWithOtherKeysAndTheTextAfterAHostKey",
             {KeyDown(SDLK_8, SDL_SCANCODE_8, KMOD_LALT), TextInput("8"), KeyDown(SDLK_h, SDL_SCANCODE_H, KMOD_LALT),
              KeyDown(SDLK_u, SDL_SCANCODE_U), TextInput("u")},
             {Char("8"), WindowInput::Host(HostCommand::Help), Char("u")}},
        Case{"TheLeftButtonPointsAndDrags",
             {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT), Mouse(SDL_MOUSEMOTION, 11, 21, SDL_BUTTON_LMASK),
              Mouse(SDL_MOUSEMOTION, 12, 22, 0), Mouse(SDL_MOUSEBUTTONDOWN, 13, 23, SDL_BUTTON_RIGHT)},
             {WindowInput::Pointer(10, 20), WindowInput::Pointer(11, 21)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(WindowKeysTest, AHeldF12TakesOneScreenshot) {
  WindowKeyTranslator translator;
  SDL_Event repeat = KeyDown(SDLK_F12, SDL_SCANCODE_F12);
  repeat.key.repeat = 1;
  EXPECT_TRUE(translator.Translate(repeat).empty());
}

}  // namespace
}  // namespace dsa98
