// The window seam: window messages, instantaneous key and mouse state,
// joysticks and the cursor. Two back ends: SDL2 when a display exists, and a
// null window fed by an input script for headless runs and tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/surface.h"

namespace vexor::platform {

// Keys are named by PC keyboard set-1 scan codes (1 Esc, 28 Enter, 72 Up...).
inline constexpr int kScanCodeCount = 256;

struct WindowMessage {
  enum class Kind { kKeyDown, kCharacter, kWheel, kActivate };
  Kind kind = Kind::kKeyDown;
  int scan_code = 0;     // key down and character
  int character = 0;     // character: the typed byte
  bool char_follows = false;  // key down: a character message for it is waiting
  int wheel_delta = 0;   // wheel: signed delta, 120 per notch
  bool active = false;   // activate: the window gained (true) or lost the focus
};

// A picture size and colour depth the screen can show.
struct ScreenMode {
  int width = 0, height = 0;
  int bits = 0;  // bits per pixel: 16 or 32 for the modes pictures use
};

struct JoystickState {
  bool present = false;
  std::array<int32_t, 3> axes{};       // x, y, z in -1000..1000
  std::array<int32_t, 3> rotations{};  // rx, ry, rz, raw
  std::array<uint32_t, 4> hats{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // hundredths of a degree; low 16 bits all ones when centred
  uint32_t buttons = 0;                // bit i = button i down
};

struct MouseState {
  int x = 320, y = 240;
  int buttons = 0;  // 1 left, 2 right, 4 middle
};

class Window {
 public:
  virtual ~Window() = default;
  // Removes every pending message and hands the engine's ones to `sink` in order.
  virtual void pump(const std::function<void(const WindowMessage&)>& sink) = 0;
  virtual bool key_down(int scan_code) const = 0;
  virtual MouseState mouse() const = 0;
  virtual void set_mouse(int x, int y) = 0;
  virtual void show_cursor(bool shown) = 0;
  // Sends the window to the desktop's task bar; a window without a desktop
  // stays as it is.
  virtual void minimise() {}
  // True while the desktop shows the window minimised.
  virtual bool minimised() const { return false; }
  virtual JoystickState joystick(int number) = 0;  // number 1 or 2
  // Headless runs: the logic step whose scripted events are now due. Steps
  // only move forward: a box that took steps of the script keeps them.
  virtual void set_step(int64_t) {}
  // Headless runs: the step last set.
  virtual int64_t step() const { return 0; }
  // Headless runs: every scripted event has been delivered.
  virtual bool script_used_up() const { return false; }
  // The scripted answer (button number from 1) for the next message box, if any.
  virtual std::optional<int> next_box_answer() { return std::nullopt; }
  virtual bool headless() const = 0;

  // The modes the screen can switch to, as the system lists them.
  virtual std::vector<ScreenMode> screen_modes() const { return {}; }
  // A window on the desktop (rather than the whole screen): the largest
  // picture it can show unscaled. Nothing at full screen and headless.
  virtual std::optional<ScreenMode> window_area() const { return std::nullopt; }
  // Readies the window for pictures of this size and shows it; the pointer
  // position is in picture pixels from then on.
  virtual void open_picture(int /*width*/, int /*height*/) {}
  // Shows a finished picture (the display's front buffer); the null window
  // keeps nothing.
  virtual void present(const display::Surface&) {}
  // The text in the desktop's title bar (see window_title).
  virtual void set_title(const std::string&) {}
};

// The engine's name, the window's title before a project is known.
inline constexpr const char* kEngineTitle = "Vexor 5.1";

// The title for a job on the project file at `project_path`: the file's
// name without folder and extension, then the engine's name; the engine's
// name alone without a project.
std::string window_title(std::string_view project_path);

// SDL2 window, hidden until open_picture: the whole screen, or with
// `windowed` a window of the picture's size. Null with a message when no
// display can be opened.
std::unique_ptr<Window> create_sdl_window(bool windowed, std::string* error);

}  // namespace vexor::platform
