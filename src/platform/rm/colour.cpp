/*
 * Unpacks an A8R8G8B8 word into 0-1 float components, alpha from the top byte.
 */
#include "platform/rm/colour.h"

namespace vexor::rm {

Colour colour_from_argb(uint32_t argb) {
  return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
          float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

}  // namespace vexor::rm
