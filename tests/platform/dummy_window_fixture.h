// A fixture with the SDL window on the dummy video driver: the real window
// code without a display. Skipped when SDL cannot start even that.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/window/window.h"

namespace vexor::platform {

class DummyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    window_ = create_sdl_window(true, &error);
    if (!window_) GTEST_SKIP() << error;
  }
  void TearDown() override {
    window_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  std::unique_ptr<Window> window_;
};

}  // namespace vexor::platform
