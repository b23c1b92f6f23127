// The SDL window on the dummy video driver (no display needed): the keys it
// keeps for itself and the ones it hands to the game, and a window that can
// be resized.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "platform/dummy_window_fixture.h"

namespace vexor::platform {
namespace {

class SdlWindowTest : public DummyWindowTest {
 protected:
  void SetUp() override {
    DummyWindowTest::SetUp();
    if (IsSkipped()) return;
    window_->open_picture(640, 480);
    // The only window SDL has: the first id in use.
    for (Uint32 id = 1; !sdl_window_ && id < 64; ++id) sdl_window_ = SDL_GetWindowFromID(id);
    ASSERT_NE(sdl_window_, nullptr);
  }

  // The engine's messages for one key pressed with `mod` held.
  std::vector<WindowMessage> press(SDL_Scancode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdl_window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    std::vector<WindowMessage> got;
    window_->pump([&](const WindowMessage& m) { got.push_back(m); });
    return got;
  }
  bool full_screen() const { return (SDL_GetWindowFlags(sdl_window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

  SDL_Window* sdl_window_ = nullptr;
};

TEST_F(SdlWindowTest, AltEnterSwitchesFullScreenAndOtherKeysReachTheGame) {
  EXPECT_TRUE(SDL_GetWindowFlags(sdl_window_) & SDL_WINDOW_RESIZABLE);
  struct Case {
    const char* what;
    SDL_Scancode key;
    Uint16 mod;
    int scan_code;   // of the key-down the game gets; 0: none
    bool full_after;
  } cases[] = {
      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, 0, true},
      {"F11 is the game's", SDL_SCANCODE_F11, KMOD_NONE, 87, true},
      {"Enter alone", SDL_SCANCODE_RETURN, KMOD_NONE, 28, true},
      {"right Alt+Enter, back", SDL_SCANCODE_RETURN, KMOD_RALT, 0, false},
  };
  EXPECT_FALSE(full_screen());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<WindowMessage> got = press(c.key, c.mod);
    if (c.scan_code == 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0].kind, WindowMessage::Kind::kKeyDown);
      EXPECT_EQ(got[0].scan_code, c.scan_code);
    }
    EXPECT_EQ(full_screen(), c.full_after);
  }
}

TEST_F(SdlWindowTest, TheTitleIsSetForTheJob) {
  EXPECT_STREQ(SDL_GetWindowTitle(sdl_window_), kEngineTitle);
  window_->set_title(window_title("projects/racing/racing.prj"));
  EXPECT_STREQ(SDL_GetWindowTitle(sdl_window_), "racing - Vexor 5.1");
}

}  // namespace
}  // namespace vexor::platform
