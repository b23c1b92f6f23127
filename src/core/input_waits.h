// Waiting operations of tools and the dispatcher. Under the null window a
// wait that scripted input cannot end returns after one pump, so headless
// runs never hang.
#pragma once

namespace vexor {

void wait_mouse_release();
// Pumps, waits for keys to be released, then empties the key ring.
void flush_keyboard();
// Reads keys until the ring is empty.
void drain_input();

}  // namespace vexor
