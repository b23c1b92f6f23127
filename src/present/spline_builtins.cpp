#include "present/spline_builtins.h"

#include "builtins/builtin_args.h"
#include "fixed/float_store.h"
#include "present/scene.h"

namespace vexor {

namespace {

constexpr int32_t kLinearMode = 1;

// Spline n of the running scene; null for numbers outside 0..49 and while no
// scene is set up.
rm::Animation* spline_at(int32_t n) {
  if (n < 0 || n >= kSplineCount) return nullptr;
  return scene().splines[static_cast<size_t>(n)].get();
}

float key_time(int32_t time) { return static_cast<float>(time); }

void set_key(rm::Animation& spline, int32_t time, rm::Vec3 p) {
  spline.remove_keys_at(key_time(time));
  spline.add_position_key(key_time(time), p);
}

// Moves the spline's frame to `time` with the mode's interpolation and reads
// the frame back relative to the main scene, as the scene would place it.
rm::Vec3 sample(rm::Animation& spline, int32_t time, int32_t mode) {
  spline.closed = true;
  spline.spline = mode != kLinearMode;
  spline.set_time(key_time(time));
  rm::FramePtr frame = spline.frame();
  if (!frame) return {};
  return frame->position(scene().main_scene.get());
}

// Truncated toward zero, stored as the processor's integer store does.
int32_t to_units(float v) { return truncate_i32(v); }

int32_t sample_axis(int32_t n, int32_t time, int32_t mode, int axis) {
  rm::Animation* spline = spline_at(n);
  if (!spline) return n;
  const rm::Vec3 p = sample(*spline, time, mode);
  return to_units(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
}

}  // namespace

VEXOR_BUILTIN(builtin_spline_key_add) {
  rm::Animation* spline = spline_at(a1);
  if (!spline) return a1;
  const ElementRecord* e = element_arg(a3);
  if (!e) return 0;
  set_key(*spline, a2,
          {static_cast<float>(e->position_x), static_cast<float>(e->position_y), static_cast<float>(e->position_z)});
  return 0;
}

VEXOR_BUILTIN(builtin_spline_key_set) {
  rm::Animation* spline = spline_at(a1);
  if (!spline) return a1;
  set_key(*spline, a2, {static_cast<float>(a3), static_cast<float>(a4), static_cast<float>(a5)});
  return 0;
}

VEXOR_BUILTIN(builtin_spline_key_remove) {
  rm::Animation* spline = spline_at(a1);
  if (!spline) return a1;
  spline->remove_keys_at(key_time(a2));
  return 0;
}

VEXOR_BUILTIN(builtin_spline) {
  rm::Animation* spline = spline_at(a1);
  if (!spline) return a1;
  ElementRecord* e = element_arg(a3);
  if (!e) return 0;
  const rm::Vec3 p = sample(*spline, a2, a4);
  e->position_x = to_units(p.x);
  e->position_y = to_units(p.y);
  e->position_z = to_units(p.z);
  return 0;
}

VEXOR_BUILTIN(builtin_spline_pos_x) { return sample_axis(a1, a2, a3, 0); }
VEXOR_BUILTIN(builtin_spline_pos_y) { return sample_axis(a1, a2, a3, 1); }
VEXOR_BUILTIN(builtin_spline_pos_z) { return sample_axis(a1, a2, a3, 2); }

}  // namespace vexor
