// Joysticks as the engine reads them: axis scaling with its dead zone, and
// whole devices through SDL's virtual joysticks on the dummy video driver
// (no display needed): two slots, hot-plugging, a lost device keeping its
// last values.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/dummy_window_fixture.h"
#include "platform/window/joystick_axes.h"
#include "platform/window/window.h"

namespace vexor::platform {
namespace {

TEST(JoystickAxes, ScaledToAThousandWithADeadZone) {
  struct Row {
    int32_t raw, expected;
  } rows[] = {
      {-32768, -1000}, {32767, 1000}, {0, 0}, {-1, 0},
      {4915, 0},        // 15 % of full travel: still centred
      {-4915, 0},
      {4950, 1},        // just outside: starts from 0, no jump
      {-4950, -1},
      {16384, 411},     // half travel: (500 - 150) * 1000 / 850
      {-16384, -411},
  };
  for (const Row& r : rows) EXPECT_EQ(axis_from_device(r.raw), r.expected) << r.raw;
}

TEST(JoystickAxes, MonotonicAndSymmetricOverTheWholeTravel) {
  int32_t previous = axis_from_device(-32768);
  for (int32_t raw = -32767; raw <= 32767; ++raw) {
    int32_t v = axis_from_device(raw);
    ASSERT_GE(v, previous) << raw;
    ASSERT_LE(v - previous, 2) << "no jump at " << raw;
    ASSERT_LE(std::abs(v + axis_from_device(-raw)), 2) << raw;
    previous = v;
  }
}

TEST(JoystickAxes, RotationsRawAndHatsInHundredthsOfADegree) {
  EXPECT_EQ(rotation_from_device(-32768), 0);
  EXPECT_EQ(rotation_from_device(0), 32768);
  EXPECT_EQ(rotation_from_device(32767), 65535);
  struct Row {
    int bits;
    uint32_t hundredths;
  } rows[] = {{SDL_HAT_CENTERED, kHatCentred}, {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 4500},
              {SDL_HAT_RIGHT, 9000},           {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
              {SDL_HAT_LEFTDOWN, 22500},       {SDL_HAT_LEFT, 27000},  {SDL_HAT_LEFTUP, 31500}};
  for (const Row& r : rows) EXPECT_EQ(hat_from_device(r.bits), r.hundredths) << r.bits;
}

// An SDL window on the dummy video driver with virtual joysticks.
class VirtualJoystickTest : public DummyWindowTest {
 protected:

  // A game pad with 6 axes, 32 buttons and 4 hats; the device opened to
  // feed it (closed with the joystick subsystem when the window goes).
  SDL_Joystick* attach() {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 32, 4);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* feed = SDL_JoystickOpen(index);
    EXPECT_NE(feed, nullptr) << SDL_GetError();
    return feed;
  }
  void detach(SDL_Joystick* feed) {
    SDL_JoystickID id = SDL_JoystickInstanceID(feed);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  void pump() {
    window_->pump([](const WindowMessage&) {});
  }

};

TEST_F(VirtualJoystickTest, TwoPadsReadScaledAndALostPadKeepsItsValues) {
  EXPECT_FALSE(window_->joystick(1).present);
  SDL_Joystick* first = attach();
  SDL_Joystick* second = attach();
  pump();

  SDL_JoystickSetVirtualAxis(first, 0, 32767);
  SDL_JoystickSetVirtualAxis(first, 1, -32768);
  SDL_JoystickSetVirtualAxis(first, 2, 3000);  // inside the dead zone
  SDL_JoystickSetVirtualAxis(first, 3, 0);
  SDL_JoystickSetVirtualButton(first, 0, 1);
  SDL_JoystickSetVirtualButton(first, 31, 1);
  SDL_JoystickSetVirtualHat(first, 0, SDL_HAT_LEFT);
  SDL_JoystickSetVirtualAxis(second, 0, -32768);
  SDL_JoystickSetVirtualButton(second, 5, 1);
  pump();

  JoystickState one = window_->joystick(1);
  ASSERT_TRUE(one.present);
  EXPECT_EQ(one.axes[0], 1000);
  EXPECT_EQ(one.axes[1], -1000);
  EXPECT_EQ(one.axes[2], 0);
  EXPECT_EQ(one.rotations[0], 32768);
  EXPECT_EQ(one.buttons, 0x80000001u);
  EXPECT_EQ(one.hats[0], 27000u);
  EXPECT_EQ(one.hats[1], kHatCentred);
  JoystickState two = window_->joystick(2);
  ASSERT_TRUE(two.present);
  EXPECT_EQ(two.axes[0], -1000);
  EXPECT_EQ(two.buttons, 1u << 5);

  // Unplugged: joystick 1 keeps its last values, joystick 2 stays itself.
  detach(first);
  pump();
  JoystickState lost = window_->joystick(1);
  EXPECT_TRUE(lost.present);
  EXPECT_EQ(lost.axes[0], 1000);
  EXPECT_EQ(lost.buttons, 0x80000001u);
  EXPECT_EQ(window_->joystick(2).axes[0], -1000);

  // A pad plugged in takes the lost one's place.
  SDL_Joystick* third = attach();
  pump();
  SDL_JoystickSetVirtualAxis(third, 0, -16384);
  pump();
  JoystickState replaced = window_->joystick(1);
  EXPECT_EQ(replaced.axes[0], -411);
  EXPECT_EQ(replaced.buttons, 0u);
  EXPECT_EQ(window_->joystick(2).axes[0], -1000);
  for (SDL_Joystick* feed : {second, third}) detach(feed);
  pump();
}

}  // namespace
}  // namespace vexor::platform
