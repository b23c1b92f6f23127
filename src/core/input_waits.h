// Waiting operations of tools, message boxes and the run driver. Under the
// null window a wait that scripted input cannot end returns after one pump,
// so headless runs never hang.
#pragma once

namespace vexor {

// Pumps until no mouse button is down.
void wait_mouse_release();
// 20 rounds of: pump, wait until no key is down, poll the any-key scan code
// until it is 0; then the key ring is emptied.
void flush_keyboard();
// Reads keys until the ring is empty.
void drain_input();
// Waits until no key, mouse button or joystick button is down, then until
// one is pressed (joysticks, keys and mouse polled all along).
void wait_any_input();
// Waits until no mouse button is down, then until one is.
void wait_click();

}  // namespace vexor
