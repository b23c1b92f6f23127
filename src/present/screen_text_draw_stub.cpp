// Stand-in until the font drawing lands: a weak definition that draws
// nothing. Delete this file when the real draw_screen_texts arrives.
#include "present/screen_text_draw.h"

namespace vexor {

__attribute__((weak)) void draw_screen_texts(display::Surface&) {}

}  // namespace vexor
