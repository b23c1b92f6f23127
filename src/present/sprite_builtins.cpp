/*
 * Reads and writes a SPRITE element's clip rectangle in its `area` array, and reads the width and
 * height of its current image. Every built-in first checks that the argument is an element
 * currently of kind SPRITE; otherwise it gives 0 and changes nothing.
 */
#include "present/sprite_builtins.h"

#include "builtins/builtin_args.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

// `area` holds the clip rectangle as x1, y1, x2, y2.
constexpr int kClipX1 = 0, kClipY1 = 1, kClipX2 = 2, kClipY2 = 3;
// Integers of a sprite object: the width and height of its image.
constexpr int kSpriteWidth = 3, kSpriteHeight = 4;

ElementRecord* sprite_arg(int32_t ref) {
  ElementRecord* e = element_arg(ref);
  // Null both for a bad reference and for an element whose current kind is not a sprite.
  return e && current_kind(*e) == kind::kSprite ? e : nullptr;
}

int32_t clip_entry(int32_t ref, int entry) {
  const ElementRecord* e = sprite_arg(ref);
  return e ? e->area[entry] : 0;
}

int32_t image_int(int32_t ref, int n) {
  const ElementRecord* e = sprite_arg(ref);
  // The size is read from the integers of the object that current_frame refers to, not from the
  // element itself.
  return e ? object_from_ref(e->current_frame)->ints()[n] : 0;
}

}  // namespace

VEXOR_BUILTIN(builtin_sprite_clip_set) {
  if (ElementRecord* e = sprite_arg(a1)) {
    // Arguments arrive as x1, x2, y1, y2, while `area` stores x1, y1, x2, y2, hence the crossed
    // indices.
    e->area[kClipX1] = a2;
    e->area[kClipX2] = a3;
    e->area[kClipY1] = a4;
    e->area[kClipY2] = a5;
  }
  return 0;
}

VEXOR_BUILTIN(builtin_sprite_clip_x1) { return clip_entry(a1, kClipX1); }
VEXOR_BUILTIN(builtin_sprite_clip_x2) { return clip_entry(a1, kClipX2); }
VEXOR_BUILTIN(builtin_sprite_clip_y1) { return clip_entry(a1, kClipY1); }
VEXOR_BUILTIN(builtin_sprite_clip_y2) { return clip_entry(a1, kClipY2); }
VEXOR_BUILTIN(builtin_sprite_dim_x) { return image_int(a1, kSpriteWidth); }
VEXOR_BUILTIN(builtin_sprite_dim_y) { return image_int(a1, kSpriteHeight); }

}  // namespace vexor
