// The waiting operations against a window whose input follows a timeline of
// pumps, as a real window's does: the waits must see the release before the
// press, and joystick buttons, keys and mouse buttons alike.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/engine_state.h"
#include "core/input_poll.h"
#include "core/input_waits.h"

namespace vexor {
namespace {

// What is held down from a given pump on.
struct Held {
  int from_pump;
  int key = 0;          // set-1 scan code, 0 for none
  int mouse_buttons = 0;
  uint32_t joy2_buttons = 0;
};

class TimelineWindow final : public platform::Window {
 public:
  explicit TimelineWindow(std::vector<Held> timeline) : timeline_(std::move(timeline)) {}
  void pump(const std::function<void(const platform::WindowMessage&)>&) override {
    ++pumps;
    for (const Held& h : timeline_)
      if (h.from_pump <= pumps) now_ = h;
  }
  bool key_down(int scan_code) const override { return now_.key != 0 && scan_code == now_.key; }
  platform::MouseState mouse() const override {
    platform::MouseState m;
    m.buttons = now_.mouse_buttons;
    return m;
  }
  void set_mouse(int, int) override {}
  void show_cursor(bool) override {}
  platform::JoystickState joystick(int number) override {
    platform::JoystickState j;
    j.present = number == 2;
    if (number == 2) j.buttons = now_.joy2_buttons;
    return j;
  }
  bool headless() const override { return false; }

  int pumps = 0;

 private:
  std::vector<Held> timeline_;
  Held now_{0};
};

class InputWaitsTest : public ::testing::Test {
 protected:
  void SetUp() override { kept_ = std::move(engine().window); }
  void TearDown() override {
    engine().window = std::move(kept_);
    engine().input = InputState{};
  }
  TimelineWindow& use(std::vector<Held> timeline) {
    auto w = std::make_unique<TimelineWindow>(std::move(timeline));
    TimelineWindow& ref = *w;
    engine().window = std::move(w);
    return ref;
  }
  std::unique_ptr<platform::Window> kept_;
};

TEST_F(InputWaitsTest, WaitForAnyInputNeedsARelease) {
  struct Case {
    const char* what;
    std::vector<Held> timeline;
    int pumps;  // pumps when the wait returns
  } cases[] = {
      {"a key held, released, pressed", {{0, 30}, {3}, {6, 57}}, 6},
      {"a mouse button", {{0, 0, 1}, {2}, {5, 0, 4}}, 5},
      {"a joystick button ends it too", {{0}, {4, 0, 0, 1u << 9}}, 4},
      // Shift alone is not a key the any-key poll looks at.
      {"shift alone does not count", {{0, 42}, {2, 42}, {3, 28}}, 3},
  };
  for (const Case& c : cases) {
    TimelineWindow& w = use(c.timeline);
    wait_any_input();
    EXPECT_EQ(w.pumps, c.pumps) << c.what;
  }
}

TEST_F(InputWaitsTest, WaitForClickAndFlushKeyboard) {
  TimelineWindow& click = use({{0, 0, 2}, {3, 30}, {4, 30, 1}});
  wait_click();
  EXPECT_EQ(click.pumps, 4) << "the button held at the start must be released first; a key is no click";

  TimelineWindow& keys = use({{0, 30}, {7}});
  engine().input.keys.push('a', 30);
  flush_keyboard();
  EXPECT_GE(keys.pumps, 7) << "the flush waits for the key to be released";
  EXPECT_EQ(engine().input.read_key(), 0) << "and empties the key ring";
}

TEST_F(InputWaitsTest, AnyKeyAndModifierPolls) {
  struct Case {
    int key, any_key, modifiers;
  } cases[] = {{0, 0, 0}, {30, 30, 0}, {42, 0, 3}, {54, 0, 3}, {29, 0, 4}, {56, 0, 8}, {39, 0, 0}, {88, 88, 0}};
  for (const Case& c : cases) {
    use({{0, c.key}});
    pump_messages();
    EXPECT_EQ(any_key_poll(), c.any_key) << c.key;
    EXPECT_EQ(engine().input.any_key_scan_code, c.any_key) << c.key;
    EXPECT_EQ(modifier_poll(), c.modifiers) << c.key;
  }
}

}  // namespace
}  // namespace vexor
