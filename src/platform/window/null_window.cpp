/*
 * Implements the headless Window by replaying an InputScript. pump delivers, in script order, each
 * event whose step is at most the current step and stops at the first later one, so the script
 * must list events in step order. set_step moves that step forward only. Key, mouse and joystick
 * state live in fields that deliver updates and the query methods read back. Message box answers
 * are a separate queue, taken one per call.
 */
#include "platform/window/null_window.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/display/display.h"

namespace vexor::platform {

namespace {

class NullWindow final : public Window {
 public:
  explicit NullWindow(InputScript script) : script_(std::move(script)) {
    // Both slots start absent; kJoyPlug or any joystick input event marks one present.
    joysticks_[0].present = joysticks_[1].present = false;
  }

  void pump(const std::function<void(const WindowMessage&)>& sink) override {
    // Keys pressed with `key` are held for the step they were pressed in.
    for (int code : momentary_) held_[code] = false;
    momentary_.clear();
    // Because step_ starts at -1, even events at step 0 wait until set_step(0) has been called.
    while (next_ < script_.events.size() && script_.events[next_].step <= step_) {
      const ScriptEvent& e = script_.events[next_++];
      deliver(e, sink);
    }
  }

  bool key_down(int scan_code) const override {
    // Out-of-range codes read as up rather than indexing past held_.
    return scan_code >= 0 && scan_code < kScanCodeCount && held_[scan_code];
  }
  MouseState mouse() const override { return mouse_; }
  void set_mouse(int x, int y) override {
    mouse_.x = x;
    mouse_.y = y;
  }
  void show_cursor(bool) override {}
  JoystickState joystick(int number) override {
    // Numbers 1 and 2 map to slots 0 and 1; any other number gives a default, absent state.
    return number == 1 || number == 2 ? joysticks_[number - 1] : JoystickState{};
  }
  // A smaller step is ignored, so step_ never goes back and delivered events are never due twice.
  void set_step(int64_t step) override { step_ = std::max(step_, step); }
  int64_t step() const override { return step_; }
  // Answers left over do not count: a prompt or browser cannot take them.
  bool script_used_up() const override { return next_ >= script_.events.size(); }
  // Answers are taken front first, one per call; an empty queue gives nullopt.
  std::optional<int> next_box_answer() override {
    if (script_.box_answers.empty()) return std::nullopt;
    int k = script_.box_answers.front();
    script_.box_answers.pop_front();
    return k;
  }
  bool headless() const override { return true; }
  // Pictures live in memory, so every mode of the table can be made.
  std::vector<ScreenMode> screen_modes() const override {
    std::vector<ScreenMode> modes;
    for (const display::DisplayMode& m : display::kDisplayModes)
      modes.push_back({m.width, m.height, 8 * display::bytes_per_pixel(m.format)});
    return modes;
  }

 private:
  void deliver(const ScriptEvent& e, const std::function<void(const WindowMessage&)>& sink) {
    using K = ScriptEvent::Kind;
    switch (e.kind) {
      case K::kKey: {
        held_[e.a] = true;
        momentary_.push_back(e.a);
        // char_follows is true only when the event carries a character (b >= 0), matching the
        // character message sent right after.
        WindowMessage down{WindowMessage::Kind::kKeyDown, e.a, 0, e.b >= 0, 0};
        sink(down);
        if (e.b >= 0) sink(WindowMessage{WindowMessage::Kind::kCharacter, e.a, e.b, false, 0});
        break;
      }
      case K::kDown:
        // Unlike kKey, the key stays held until a kUp, which sends no message and only clears the
        // state.
        held_[e.a] = true;
        sink(WindowMessage{WindowMessage::Kind::kKeyDown, e.a, 0, false, 0});
        break;
      case K::kUp:
        held_[e.a] = false;
        break;
      case K::kCharacter:
        sink(WindowMessage{WindowMessage::Kind::kCharacter, e.a, e.b, false, 0});
        break;
      case K::kMouse:
        mouse_.x = e.a;
        mouse_.y = e.b;
        break;
      case K::kButtons:
        // Only the low three bits (left, right, middle) are kept.
        mouse_.buttons = e.a & 7;
        break;
      case K::kWheel:
        sink(WindowMessage{WindowMessage::Kind::kWheel, 0, 0, false, e.a});
        break;
      case K::kJoyPlug:
        // Plugging resets the slot to defaults and clears the lost flag, so input events reach it
        // again.
        joysticks_[e.a - 1] = JoystickState{};
        joysticks_[e.a - 1].present = true;
        lost_[e.a - 1] = false;
        break;
      case K::kJoyUnplug:
        lost_[e.a - 1] = true;
        break;
      case K::kJoyAxis: {
        if (lost_[e.a - 1]) break;
        JoystickState& j = joysticks_[e.a - 1];
        j.present = true;
        // b 0..2 selects an axis and 3..5 a rotation; e.c is stored as given, without the scaling
        // device readings get.
        if (e.b < 3) j.axes[e.b] = e.c; else j.rotations[e.b - 3] = e.c;
        break;
      }
      case K::kJoyButton: {
        if (lost_[e.a - 1]) break;
        JoystickState& j = joysticks_[e.a - 1];
        j.present = true;
        uint32_t bit = 1u << e.b;
        // A nonzero c sets the button's bit, zero clears it.
        j.buttons = e.c ? (j.buttons | bit) : (j.buttons & ~bit);
        break;
      }
      case K::kJoyHat: {
        if (lost_[e.a - 1]) break;
        JoystickState& j = joysticks_[e.a - 1];
        j.present = true;
        // Hats are numbered from 1 here; a negative c stores the centred value, the same as
        // kHatCentred.
        j.hats[e.b - 1] = e.c < 0 ? 0xFFFFu : static_cast<uint32_t>(e.c);
        break;
      }
    }
  }

  InputScript script_;
  size_t next_ = 0;
  int64_t step_ = -1;
  std::array<bool, kScanCodeCount> held_{};
  // Codes pressed by kKey in this pump, released at the start of the next.
  std::vector<int> momentary_;
  MouseState mouse_;
  std::array<JoystickState, 2> joysticks_;
  std::array<bool, 2> lost_{};  // unplugged: last values kept, events ignored
};

}  // namespace

std::unique_ptr<Window> create_null_window(InputScript script) {
  // The concrete class stays in the anonymous namespace; callers see only the Window interface.
  return std::make_unique<NullWindow>(std::move(script));
}

}  // namespace vexor::platform
