#include <SDL2/SDL.h>

#include <array>
#include <vector>

#include "platform/window/scan_codes.h"
#include "platform/window/window.h"

namespace vexor::platform {

namespace {

constexpr const char* kWindowTitle = "Vexor 5.1";

// A UTF-8 sequence as the single byte the engine types with, or -1 when the
// character has no one-byte form.
int latin1_from_utf8(const char* text) {
  auto c0 = static_cast<unsigned char>(text[0]);
  if (c0 < 0x80) return c0;
  auto c1 = static_cast<unsigned char>(text[1]);
  if ((c0 & 0xE0) == 0xC0 && (c1 & 0xC0) == 0x80) {
    int code = ((c0 & 0x1F) << 6) | (c1 & 0x3F);
    return code < 256 ? code : -1;
  }
  return -1;
}

// Keys that type a control character without a text event of their own.
int control_character(int scan_code) {
  switch (scan_code) {
    case 1: return 27;
    case 14: return 8;
    case 15: return 9;
    case 28: return 13;
    default: return -1;
  }
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* window) : window_(window) {
    for (int i = 0; i < 2; ++i) joysticks_[i] = nullptr;
    open_joysticks();
    SDL_StartTextInput();
  }
  ~SdlWindow() override {
    for (SDL_Joystick* j : joysticks_)
      if (j) SDL_JoystickClose(j);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
  }

  void pump(const std::function<void(const WindowMessage&)>& sink) override {
    std::vector<SDL_Event> events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) events.push_back(e);
    int last_scan = 0;
    for (size_t i = 0; i < events.size(); ++i) {
      const SDL_Event& ev = events[i];
      if (ev.type == SDL_KEYDOWN) {
        int scan = scan_code_from_sdl(ev.key.keysym.scancode);
        last_scan = scan;
        if (scan == 0) continue;
        int control = control_character(scan);
        bool text_next = i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT;
        sink(WindowMessage{WindowMessage::Kind::kKeyDown, scan, 0, text_next || control >= 0, 0});
        if (control >= 0) sink(WindowMessage{WindowMessage::Kind::kCharacter, scan, control, false, 0});
      } else if (ev.type == SDL_TEXTINPUT) {
        for (const char* p = ev.text.text; *p; ++p) {
          int ch = latin1_from_utf8(p);
          if ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) continue;  // continuation byte
          if (ch >= 0) sink(WindowMessage{WindowMessage::Kind::kCharacter, last_scan, ch, false, 0});
        }
      } else if (ev.type == SDL_MOUSEWHEEL) {
        sink(WindowMessage{WindowMessage::Kind::kWheel, 0, 0, false, ev.wheel.y * 120});
      } else if (ev.type == SDL_JOYDEVICEADDED || ev.type == SDL_JOYDEVICEREMOVED) {
        open_joysticks();
      }
    }
  }

  bool key_down(int scan_code) const override {
    int n = 0;
    const Uint8* state = SDL_GetKeyboardState(&n);
    for (int sdl = 0; sdl < n; ++sdl)
      if (state[sdl] && scan_code_from_sdl(sdl) == scan_code) return true;
    return false;
  }

  MouseState mouse() const override {
    MouseState m;
    Uint32 b = SDL_GetMouseState(&m.x, &m.y);
    m.buttons = ((b & SDL_BUTTON_LMASK) ? 1 : 0) | ((b & SDL_BUTTON_RMASK) ? 2 : 0) |
                ((b & SDL_BUTTON_MMASK) ? 4 : 0);
    return m;
  }
  void set_mouse(int x, int y) override { SDL_WarpMouseInWindow(window_, x, y); }
  void show_cursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

  JoystickState joystick(int number) override {
    JoystickState s;
    if (number < 1 || number > 2 || !joysticks_[number - 1]) return s;
    SDL_Joystick* j = joysticks_[number - 1];
    SDL_JoystickUpdate();
    s.present = true;
    auto scaled = [](Sint16 v) { return static_cast<int32_t>(v) * 1000 / 32767; };
    int axes = SDL_JoystickNumAxes(j);
    for (int a = 0; a < 3 && a < axes; ++a) {
      int32_t v = scaled(SDL_JoystickGetAxis(j, a));
      s.axes[a] = (v > -150 && v < 150) ? 0 : std::max(-1000, std::min(1000, v));  // 15 % dead zone
    }
    for (int a = 3; a < 6 && a < axes; ++a) s.rotations[a - 3] = SDL_JoystickGetAxis(j, a);
    int hats = SDL_JoystickNumHats(j);
    for (int h = 0; h < 4 && h < hats; ++h) s.hats[h] = hat_hundredths(SDL_JoystickGetHat(j, h));
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < 32 && b < buttons; ++b)
      if (SDL_JoystickGetButton(j, b)) s.buttons |= 1u << b;
    return s;
  }
  bool headless() const override { return false; }

 private:
  static uint32_t hat_hundredths(Uint8 hat) {
    switch (hat) {
      case SDL_HAT_UP: return 0;
      case SDL_HAT_RIGHTUP: return 4500;
      case SDL_HAT_RIGHT: return 9000;
      case SDL_HAT_RIGHTDOWN: return 13500;
      case SDL_HAT_DOWN: return 18000;
      case SDL_HAT_LEFTDOWN: return 22500;
      case SDL_HAT_LEFT: return 27000;
      case SDL_HAT_LEFTUP: return 31500;
      default: return 0xFFFF;
    }
  }
  void open_joysticks() {
    for (SDL_Joystick*& j : joysticks_) {
      if (j) SDL_JoystickClose(j);
      j = nullptr;
    }
    int opened = 0;
    for (int i = 0; i < SDL_NumJoysticks() && opened < 2; ++i)
      if (SDL_Joystick* j = SDL_JoystickOpen(i)) joysticks_[opened++] = j;
  }

  SDL_Window* window_;
  std::array<SDL_Joystick*, 2> joysticks_;
};

}  // namespace

std::unique_ptr<Window> create_sdl_window(int width, int height, bool windowed, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    if (error) *error = std::string("cannot open a display: ") + SDL_GetError();
    return nullptr;
  }
  Uint32 flags = windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags);
  if (!w) {
    if (error) *error = std::string("cannot create the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    return nullptr;
  }
  return std::make_unique<SdlWindow>(w);
}

}  // namespace vexor::platform
