// The kit's text files. Lines end with CR LF.
#include "kitgen.h"

namespace kitgen {

// visuals/default_.v3d: one frame of one part, the default cube in plain
// white (colour only, Gouraud, dull, no flip, no translucency), the texture
// field naming the error image though colour-only parts never read it.
Bytes make_default_visual() {
  return text_bytes(
      "1|./data/error.pcx|./3dsfiles/default_.3ds|0|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|"
      "255|255|255|0|1|./3dsfiles/default_.3ds|0\r\n");
}

// brains/default_.brn: a brain that does nothing.
Bytes make_null_brain() { return text_bytes("; null brain: this element does nothing by itself\r\n"); }

}  // namespace kitgen
