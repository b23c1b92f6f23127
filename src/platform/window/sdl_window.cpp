#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window/display_library_messages.h"
#include "platform/window/joystick_axes.h"
#include "platform/window/scan_codes.h"
#include "platform/window/window.h"

namespace vexor::platform {

namespace {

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

// Alt+Enter switches between full screen and a window. F11, the desktop's
// usual key for it, is left to the game: brains read it (keyboard "F11") and
// menus choose their fourteenth item with it.
bool is_full_screen_toggle(const SDL_KeyboardEvent& key) {
  return key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0;
}

// The texture format that holds a surface's pixel memory unchanged.
Uint32 texture_format(display::PixelFormat f) {
  return f == display::PixelFormat::kRgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* window, bool windowed) : window_(window), windowed_(windowed) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) attach_joystick(i);
    SDL_StartTextInput();
  }
  ~SdlWindow() override {
    for (JoystickSlot& slot : joysticks_)
      if (slot.device) SDL_JoystickClose(slot.device);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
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
      if (ev.type == SDL_KEYDOWN && is_full_screen_toggle(ev.key)) {
        if (!ev.key.repeat) toggle_full_screen();
      } else if (ev.type == SDL_KEYDOWN) {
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
      } else if (ev.type == SDL_JOYDEVICEADDED) {
        attach_joystick(ev.jdevice.which);  // a device index
      } else if (ev.type == SDL_JOYDEVICEREMOVED) {
        detach_joystick(ev.jdevice.which);  // an instance id
      } else if (ev.type == SDL_WINDOWEVENT) {
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          WindowMessage m{WindowMessage::Kind::kActivate};
          m.active = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          sink(m);
        } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          show_texture();  // the last picture again, after the desktop drew over it
        }
      }
    }
  }

  bool key_down(int scan_code) const override {
    if (scan_code <= 0 || scan_code >= kScanCodeCount) return false;
    int n = 0;
    const Uint8* state = SDL_GetKeyboardState(&n);
    for (int sdl = 0; sdl < n; ++sdl)
      if (state[sdl] && scan_code_from_sdl(sdl) == scan_code) return true;
    return false;
  }

  // The pointer in picture pixels: the window's scaling and borders taken
  // off, clamped to the picture.
  MouseState mouse() const override {
    MouseState m;
    int wx = 0, wy = 0;
    Uint32 b = SDL_GetMouseState(&wx, &wy);
    m.x = wx;
    m.y = wy;
    if (renderer_) {
      float lx = 0, ly = 0;
      SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
      m.x = std::clamp(static_cast<int>(lx), 0, picture_width_ - 1);
      m.y = std::clamp(static_cast<int>(ly), 0, picture_height_ - 1);
    }
    m.buttons = ((b & SDL_BUTTON_LMASK) ? 1 : 0) | ((b & SDL_BUTTON_RMASK) ? 2 : 0) |
                ((b & SDL_BUTTON_MMASK) ? 4 : 0);
    return m;
  }
  void set_mouse(int x, int y) override {
    int wx = x, wy = y;
    if (renderer_) {
      // The centre of the picture pixel, so that reading it back gives x, y.
      SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, &wx, &wy);
    }
    SDL_WarpMouseInWindow(window_, wx, wy);
  }
  void show_cursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
  void set_title(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  void minimise() override { SDL_MinimizeWindow(window_); }
  bool minimised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

  // A device that was unplugged keeps giving its last values, as a lost
  // device does, until another one takes its place.
  JoystickState joystick(int number) override {
    if (number < 1 || number > 2) return JoystickState{};
    JoystickSlot& slot = joysticks_[number - 1];
    if (!slot.device) return slot.last;
    SDL_JoystickUpdate();
    JoystickState s;
    s.present = true;
    int axes = SDL_JoystickNumAxes(slot.device);
    for (int a = 0; a < 3 && a < axes; ++a) s.axes[a] = axis_from_device(SDL_JoystickGetAxis(slot.device, a));
    for (int a = 3; a < 6; ++a)
      s.rotations[a - 3] = rotation_from_device(a < axes ? SDL_JoystickGetAxis(slot.device, a) : 0);
    int hats = SDL_JoystickNumHats(slot.device);
    for (int h = 0; h < 4 && h < hats; ++h) s.hats[h] = hat_from_device(SDL_JoystickGetHat(slot.device, h));
    int buttons = SDL_JoystickNumButtons(slot.device);
    for (int b = 0; b < 32 && b < buttons; ++b)
      if (SDL_JoystickGetButton(slot.device, b)) s.buttons |= 1u << b;
    slot.last = s;
    return s;
  }
  bool headless() const override { return false; }

  std::vector<ScreenMode> screen_modes() const override {
    std::vector<ScreenMode> modes;
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(display, i, &m) == 0)
        modes.push_back({m.w, m.h, 8 * static_cast<int>(SDL_BYTESPERPIXEL(m.format))});
    }
    return modes;
  }

  std::optional<ScreenMode> window_area() const override {
    if (!windowed_) return std::nullopt;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &r) != 0) return std::nullopt;
    return ScreenMode{r.w, r.h, 32};
  }

  void open_picture(int width, int height) override {
    picture_width_ = std::max(1, width);
    picture_height_ = std::max(1, height);
    if (windowed_) {
      SDL_SetWindowSize(window_, picture_width_, picture_height_);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_ShowWindow(window_);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
    // Scaled to the window with the aspect kept; bars left and right or
    // above and below stay black.
    SDL_RenderSetLogicalSize(renderer_, picture_width_, picture_height_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }

  void present(const display::Surface& surface) override {
    if (!renderer_) return;
    Uint32 format = texture_format(surface.format());
    if (!texture_ || texture_width_ != surface.width() || texture_height_ != surface.height() ||
        texture_format_ != format) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, surface.width(), surface.height());
      if (!texture_) return;
      texture_width_ = surface.width();
      texture_height_ = surface.height();
      texture_format_ = format;
    }
    SDL_UpdateTexture(texture_, nullptr, surface.row(0), surface.pitch());
    show_texture();
  }

 private:
  // The picture keeps its aspect either way: the renderer's logical size
  // scales it to the window with black bars.
  void toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    show_texture();
  }

  void show_texture() {
    if (!renderer_ || !texture_) return;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Joysticks 1 and 2 are the first two devices attached; a new device
  // takes the first slot that is free or whose device was unplugged.
  void attach_joystick(int device_index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (const JoystickSlot& slot : joysticks_)
      if (slot.device && slot.id == id) return;
    for (JoystickSlot& slot : joysticks_) {
      if (slot.device) continue;
      slot.device = SDL_JoystickOpen(device_index);
      if (slot.device) slot.id = SDL_JoystickInstanceID(slot.device);
      return;
    }
  }
  void detach_joystick(SDL_JoystickID id) {
    for (JoystickSlot& slot : joysticks_) {
      if (!slot.device || slot.id != id) continue;
      SDL_JoystickClose(slot.device);
      slot.device = nullptr;
      slot.id = -1;
    }
  }

  struct JoystickSlot {
    SDL_Joystick* device = nullptr;
    SDL_JoystickID id = -1;
    JoystickState last;  // absent until a device was read
  };

  SDL_Window* window_;
  bool windowed_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  Uint32 texture_format_ = 0;
  int picture_width_ = 640, picture_height_ = 480;
  std::array<JoystickSlot, 2> joysticks_;
};

std::unique_ptr<Window> open_sdl_window(bool windowed, std::string* error) {
  // Joysticks are read whether or not the window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Ctrl-C and SIGTERM are the engine's own to handle (platform/signals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  route_display_library_messages();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // Finding no display, SDL falls back to a driver that shows nothing; a
  // game nobody can see is only wanted when that driver was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    if (error) *error = std::string("DISPLAY and WAYLAND_DISPLAY name no display; SDL found only its ") + driver +
                        " driver";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    return nullptr;
  }
  // Smooth scaling of the picture to the window.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // A window may be resized (the picture keeps its aspect inside it).
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Window* w = SDL_CreateWindow(kEngineTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, flags);
  if (!w) {
    if (error) *error = std::string("cannot create the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    return nullptr;
  }
  return std::make_unique<SdlWindow>(w, windowed);
}

}  // namespace

}  // namespace vexor::platform

// The window module's one exported symbol: the window, owned by the caller.
extern "C" __attribute__((visibility("default"))) vexor::platform::Window* vexor_window_module_open(
    bool windowed, std::string* error) {
  return vexor::platform::open_sdl_window(windowed, error).release();
}
