/*
 * Turns a flat-shape object record into a camera-facing decal in the overlay scene.
 * flat_shape_texture checks the record's size and pixel span, then copies its 32-bit pixels into a
 * texture. build_flat_shape attaches that texture to a new frame for the scene object at the same
 * index.
 */
#include "present/flat_shapes.h"

#include <bit>
#include <cstring>
#include <vector>

#include "core/arena.h"
#include "present/scene.h"

namespace vexor {

namespace {

// Integers of a flat-shape object record.
constexpr int kPixels = 1, kWidth = 2, kHeight = 3, kLog2Width = 5;

}  // namespace

rm::TexturePtr flat_shape_texture(const ObjectRecord& o) {
  const int32_t* r = o.ints();
  const int32_t width = r[kWidth], height = r[kHeight];
  if (width <= 0 || height <= 0 || width > rm::kTextureMaxEdge || height > rm::kTextureMaxEdge) return nullptr;
  if (!std::has_single_bit(static_cast<uint32_t>(width))) return nullptr;
  const size_t count = size_t(width) * size_t(height);
  // The whole pixel block, width × height × 4 bytes, must lie inside the arena before it is
  // copied.
  if (!arena_contains(r[kPixels], count * 4)) return nullptr;
  std::vector<uint32_t> pixels(count);
  std::memcpy(pixels.data(), arena_pointer<uint8_t>(r[kPixels]), count * 4);
  rm::TexturePtr t = rm::Texture::from_pixels(width, height, std::move(pixels));
  if (!t) return nullptr;
  // The stored power of two sizes the decal; a record whose value is out of
  // reach is sized from its width.
  const int32_t log2 = r[kLog2Width] >= 0 && r[kLog2Width] < 31 ? r[kLog2Width] : std::countr_zero(uint32_t(width));
  t->decal.width = t->decal.height = float(int64_t{1} << log2) / kDecalTexelsPerUnit;
  // Both origins come from the width: a width of 64 puts the origin at texel 32 on each axis.
  t->decal.origin_x = t->decal.origin_y = float(width / 2);
  t->transparency = true;
  t->transparent_colour = 0;
  return t;
}

void build_flat_shape(int object) {
  Scene& s = scene();
  if (!s.overlay_scene || object < 0 || object >= kMaxObjects) return;
  SceneObject& so = s.objects[size_t(object)];
  so.frame = rm::Frame::create(s.overlay_scene);
  so.master = object;
  so.flat_texture = flat_shape_texture(arena().objects[object]);
  // Without a usable texture, the frame still exists but shows nothing.
  if (so.flat_texture) so.frame->add_visual(so.flat_texture);
}

}  // namespace vexor
