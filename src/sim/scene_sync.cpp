/*
 * Copies element state into the scene once per rendered frame. Frame images and 2D fills go to the
 * back surface first. Then every object frame of a 3D kind is hidden, and each drawn element's
 * current object is shown again with its position, orientation or scale. Volume shadows then
 * follow their receivers and sound updates last. Angles go from fixed units to radians, and
 * positions are divided by the position units per metre.
 */
#include "sim/scene_sync.h"

#include <numbers>

#include "builtins/motion_vector.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "fixed/units.h"
#include "present/display_geometry.h"
#include "present/scene.h"
#include "present/x_models.h"
#include "present/screen_layers.h"
#include "present/sound.h"
#include "world/element_types.h"
#include "world/project.h"
#include "world/project_loader.h"
#include "world/references.h"

namespace vexor {

namespace {

constexpr int32_t kUnitScale = 1000;  // scale fields in thousandths
constexpr int32_t kFixedOne = 65536;
constexpr float kPositionUnitsPerWorldUnit = kPositionPerMetre;
constexpr int kFrameImageModeBit = 1;  // 640 x 480 x 16

// Drawn means every bit of kDrawnMask is set, not just one of them.
bool drawn(const ElementRecord& e) { return (e.flags & flag::kDrawnMask) == flag::kDrawnMask; }

bool owns_3d_frame(int32_t k) {
  return k == kind::kCamera || k == kind::kShape3D || k == kind::kFlatShape || k == kind::kLight ||
         k == kind::kVisual || k == kind::kModel;
}

bool scaled(const ElementRecord& e) {
  return e.scale_x != kUnitScale || e.scale_y != kUnitScale || e.scale_z != kUnitScale;
}

float radians(int32_t angle) {
  // For example, a quarter of kAnglePerTurn gives pi/2 radians.
  return static_cast<float>(angle) * 2 * std::numbers::pi_v<float> / static_cast<float>(kAnglePerTurn);
}

// Turn by x, then z, then y, as the fixed-point orientation turns; the
// y turn runs the other way round in the scene's quaternions.
rm::Quat turn(int32_t x, int32_t y, int32_t z) {
  const rm::Quat qx = rm::quat_from_rotation({1, 0, 0}, radians(x));
  const rm::Quat qz = rm::quat_from_rotation({0, 0, 1}, radians(z));
  const rm::Quat qy = rm::quat_from_rotation({0, 1, 0}, -radians(y));
  // The product is qy * qz * qx, so qx acts first on a vector and qy last.
  return rm::quat_multiply(rm::quat_multiply(qy, qz), qx);
}

// FRAME images (display mode 1 only) while they have redraws left, then
// BACKGROUND fills and, in background mode 2 and above, camera fills.
void draw_2d_under_layers() {
  EngineState& s = engine();
  if (!s.display) return;
  display::Surface& back = s.display->back();
  Arena& a = arena();
  const int last = project().last;
  // Frame images are drawn in one display mode only, and each draw uses up one of the element's
  // redraws held in area[0].
  if (s.display->mode().bit == kFrameImageModeBit) {
    for (int i = 0; i <= last && i < kMaxElements; ++i) {
      ElementRecord& e = a.elements[i];
      if (!drawn(e) || current_kind(e) != kind::kFrame || e.area[0] <= 0) continue;
      draw_frame_image(back, *object_from_ref(e.current_frame));
      --e.area[0];
    }
  }
  const Scene& sc = scene();
  const int32_t percent = display_scale_percent();
  for (int i = 0; i <= last && i < kMaxElements; ++i) {
    const ElementRecord& e = a.elements[i];
    if (!drawn(e)) continue;
    const int32_t k = current_kind(e);
    if (k == kind::kBackground) fill_background(back, e);
    else if (k == kind::kCamera && sc.modes.background_mode >= 2)
      fill_camera_rect(back, *object_from_ref(e.current_frame), percent, project().scene.fog_colour);
  }
}

void place(const ElementRecord& e, ObjectRecord& o, SceneObject& so) {
  const int32_t k = o.kind_tag;
  rm::Frame& f = *so.frame;
  // A flat shape takes width and height from its scale in thousandths, so scale_x 1500 gives width
  // 1.5; its frame is still positioned below.
  if (k == kind::kFlatShape) {
    if (so.flat_texture) {
      so.flat_texture->decal.width = static_cast<float>(e.scale_x) / kUnitScale;
      so.flat_texture->decal.height = static_cast<float>(e.scale_y) / kUnitScale;
    }
  } else if ((k == kind::kVisual || k == kind::kModel) && scaled(e)) {
    rm::Animation& key = *scene().interpolation;
    key.add_rotation_key(0, element_quaternion(e));
    key.add_scale_key(0, {static_cast<float>(e.scale_x) / kUnitScale, static_cast<float>(e.scale_y) / kUnitScale,
                          static_cast<float>(e.scale_z) / kUnitScale});
    key.set_frame(so.frame);
    key.set_time(0);
  } else if (k == kind::kCamera || k == kind::kShape3D || k == kind::kLight || k == kind::kVisual ||
             k == kind::kModel) {
    const FixedOrientation fo = fixed_orientation(e);
    const float one = kFixedOne;
    f.set_orientation(nullptr, {fo.direction[0] / one, fo.direction[1] / one, fo.direction[2] / one},
                      {fo.up[0] / one, fo.up[1] / one, fo.up[2] / one});
  } else {
    // Other kinds are neither positioned nor shown, so a frame that scene_sync hid stays hidden.
    return;
  }
  f.set_position(nullptr, {e.position_x / kPositionUnitsPerWorldUnit, e.position_y / kPositionUnitsPerWorldUnit,
                           e.position_z / kPositionUnitsPerWorldUnit});
  // Restoring render and pick traversal shows the frame again after scene_sync cleared it.
  f.traversal = rm::kTraverseRender | rm::kTraversePick;
  if (k == kind::kModel) x_animation_step(o);
}

// Every volume-shadow frame follows its receiver and shows when it shows.
void follow_receivers() {
  Scene& s = scene();
  for (VolumeShadow& v : s.volume_shadows) {
    if (!v.frame || !v.receiver) continue;
    // A hidden receiver leaves the shadow where it was, but the traversal is copied either way, so
    // the shadow hides with it.
    if (v.receiver->traversal & rm::kTraverseRender) {
      v.frame->set_position(nullptr, v.receiver->position(s.main_scene.get()));
      rm::Vec3 direction, up;
      v.receiver->orientation(s.main_scene.get(), direction, up);
      v.frame->set_orientation(nullptr, direction, up);
    }
    v.frame->traversal = v.receiver->traversal;
  }
}

}  // namespace

FixedOrientation fixed_orientation(const ElementRecord& e) {
  const motion::Facing f = motion::element_facing(e);
  // Forward and up stay in fixed point scaled by kFixedOne; place divides them back to floats.
  return {{f.forward.x, f.forward.y, f.forward.z}, {f.up.x, f.up.y, f.up.z}};
}

rm::Quat element_quaternion(const ElementRecord& e) {
  const rm::Quat q = turn(e.rotation_x, e.rotation_y, e.rotation_z);
  // element_update clears kRotationOffset each step, so the offset applies only when something
  // sets it again during that step.
  if (!(e.flags & flag::kRotationOffset)) return q;
  // The offset turns first, so it is the right-hand factor.
  return rm::quat_multiply(q, turn(e.rotation_offset_x, e.rotation_offset_y, e.rotation_offset_z));
}

void scene_sync() {
  draw_2d_under_layers();
  Scene& s = scene();
  if (!s.main_scene) return;
  Arena& a = arena();
  const int count = loader_state().object_count;
  // Only frames of 3D kinds are hidden; frames of other kinds keep their traversal.
  for (int k = 0; k < count; ++k)
    if (s.objects[k].frame && owns_3d_frame(a.objects[k].kind_tag)) s.objects[k].frame->traversal = 0;
  const int last = project().last;
  for (int i = 0; i <= last && i < kMaxElements; ++i) {
    const ElementRecord& e = a.elements[i];
    // Elements that are not drawn or have an invalid current object are skipped, so their objects
    // stay hidden this frame.
    if (!drawn(e) || !valid_object_ref(e.current_frame)) continue;
    const int k = object_index(e.current_frame);
    if (s.objects[k].frame) place(e, a.objects[k], s.objects[k]);
  }
  follow_receivers();
  sound_frame_update();
}

}  // namespace vexor
