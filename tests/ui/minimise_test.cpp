// The minimise box's wait: it lasts while the desktop shows the window
// minimised, gives up when the desktop never minimises it, and does nothing
// in a headless run.
#include <gtest/gtest.h>

#include <memory>

#include "core/engine_state.h"
#include "platform/window/window.h"
#include "ui/polling.h"
#include "ui/ui_rig.h"

namespace vexor {
namespace {

// A person's window whose desktop shows it minimised from pump `from` up to
// (not including) pump `until`, counted from the minimise request.
class DesktopWindow final : public platform::Window {
 public:
  DesktopWindow(int from, int until) : from_(from), until_(until) {}
  void pump(const std::function<void(const platform::WindowMessage&)>&) override {
    if (requests > 0) ++pumps_since;
  }
  bool key_down(int) const override { return false; }
  platform::MouseState mouse() const override { return {}; }
  void set_mouse(int, int) override {}
  void show_cursor(bool) override {}
  platform::JoystickState joystick(int) override { return {}; }
  bool headless() const override { return false; }
  void minimise() override { ++requests; }
  bool minimised() const override { return requests > 0 && pumps_since >= from_ && pumps_since < until_; }

  int requests = 0;
  int pumps_since = 0;

 private:
  int from_, until_;
};

class Minimise : public test::UiRig {};

TEST_F(Minimise, WaitsWhileTheWindowIsMinimisedThenShowsTheCanvasAgain) {
  struct Case {
    const char* what;
    int from, until;
    int min_pumps;  // pumps before the wait may end
  } cases[] = {
      {"minimised at once", 1, 6, 6},
      {"minimised a little later", 3, 9, 9},
      {"never minimised: the grace time ends it", 1000, 1000, 1},
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<DesktopWindow>(c.from, c.until);
    DesktopWindow& window = *w;
    engine().window = std::move(w);
    engine().render_enabled = false;
    const int shown = presentations();
    ui::minimise_and_wait(50);
    EXPECT_EQ(window.requests, 1) << c.what;
    EXPECT_GE(window.pumps_since, c.min_pumps) << c.what;
    EXPECT_FALSE(window.minimised()) << c.what;
    EXPECT_TRUE(engine().render_enabled) << c.what;
    EXPECT_EQ(presentations(), shown + 1) << c.what;
  }
}

TEST_F(Minimise, AHeadlessRunHasNothingToMinimise) {
  drive_with("1 key 1\n");
  const int shown = presentations();
  ui::minimise_and_wait(50);
  EXPECT_EQ(presentations(), shown);
}

}  // namespace
}  // namespace vexor
