#include "present/picking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "fixed/units.h"
#include "platform/rm/viewport.h"
#include "present/scene.h"
#include "present/scene_cameras.h"
#include "present/screen_layers.h"
#include "present/x_objects.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

constexpr int32_t kLeftButton = 1;
constexpr int32_t kTrue = -1;
constexpr int kCameraFovInt = 13;
// Screen size assumed when there is no display (the 640 x 480 screen).
constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
constexpr float kFixedOne = 65536;
// The viewport field at the front plane that a lens of one pixel gives.
constexpr float kHalfScreenRows = 240;

bool drawn(const ElementRecord& e) { return (e.flags & flag::kDrawnMask) == flag::kDrawnMask; }

SceneObject* scene_object(const ElementRecord& e) {
  if (!valid_object_ref(e.current_frame)) return nullptr;
  return &scene().objects[size_t(object_index(e.current_frame))];
}

// The frame an element's current object shows in the scene.
const rm::Frame* element_frame(const ElementRecord& e) {
  const SceneObject* o = scene_object(e);
  return o ? o->frame.get() : nullptr;
}

// The frame of an element or X object reference, or null.
const rm::Frame* frame_of(int32_t ref) {
  if (is_cloned_model_ref(ref)) return x_object_frame(ref);
  const ElementRecord* e = element_arg(ref);
  return e ? element_frame(*e) : nullptr;
}

// Whose frame is the one right below the scene root on a pick's path: an
// element's current object, or an X object. 0 when it is neither.
int32_t pick_owner(const rm::Pick& p) {
  if (p.path.size() < 2) return 0;
  const rm::Frame* f = p.path[1];
  const int last = last_element_index();
  for (int i = 0; i <= last; ++i)
    if (element_frame(arena().elements[i]) == f) return element_ref(i);
  return x_object_of_frame(f);
}

bool on_path(const rm::Pick& p, const rm::Frame* f) {
  return f && std::find(p.path.begin(), p.path.end(), f) != p.path.end();
}

// The first pick (nearest first) that counts: with `only`, one through its
// frame, which is then what is found; else one with an owner, avoiding the
// frames in `skip`.
int32_t first_counting(const std::vector<rm::Pick>& picks, int32_t only, const std::vector<const rm::Frame*>& skip) {
  const rm::Frame* only_frame = only ? frame_of(only) : nullptr;
  if (only && !only_frame) return 0;
  for (const rm::Pick& p : picks) {
    if (std::any_of(skip.begin(), skip.end(), [&](const rm::Frame* f) { return on_path(p, f); })) continue;
    const int32_t found = only ? (on_path(p, only_frame) ? only : 0) : pick_owner(p);
    if (found == 0) continue;
    pick_state().point = p.position;
    return found;
  }
  return 0;
}

void screen_size(int* width, int* height) {
  const EngineState& s = engine();
  *width = s.display ? s.display->mode().width : kDefaultWidth;
  *height = s.display ? s.display->mode().height : kDefaultHeight;
}

// The viewport of a camera element, or null.
rm::Viewport* camera_viewport(int32_t ref) {
  const ElementRecord* e = element_arg(ref);
  if (!e || current_kind(*e) != kind::kCamera) return nullptr;
  SceneObject* o = scene_object(*e);
  return o ? o->viewport.get() : nullptr;
}

int32_t position_units(float world) {
  const double v = std::round(static_cast<double>(world) * kPositionPerMetre);
  return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
}

}  // namespace

PickState& pick_state() {
  static PickState s;
  return s;
}

int32_t mouse_pick(int32_t only) {
  const platform::MouseState& mouse = engine().input.mouse;
  const int last = last_element_index();
  for (int i = 0; i <= last; ++i) {
    const ElementRecord& e = arena().elements[i];
    if (!drawn(e) || current_kind(e) != kind::kCamera) continue;
    const SceneObject* o = scene_object(e);
    if (!o || !o->viewport || !o->viewport->camera()) continue;
    const rm::Viewport& v = *o->viewport;
    // A click in one camera's picture is not a click in another's.
    if (mouse.x < v.left() || mouse.x >= v.left() + v.width() || mouse.y < v.top() || mouse.y >= v.top() + v.height())
      continue;
    const rm::Frame* root = v.camera()->scene();
    const int32_t found = first_counting(v.pick(*root, float(mouse.x), float(mouse.y)), only, {});
    if (found) return found;
  }
  return 0;
}

void pick_poll() {
  PickState& s = pick_state();
  const int32_t buttons = engine().input.mouse.buttons;
  const bool pressed = (buttons & kLeftButton) && !(s.buttons & kLeftButton);
  s.buttons = buttons;
  if (pressed) s.clicked = mouse_pick(0);
}

VEXOR_BUILTIN(builtin_visual_picked) { return a1 != 0 && pick_state().clicked == a1 ? kTrue : 0; }

VEXOR_BUILTIN(builtin_visual_picked_get) { return mouse_pick(0); }

VEXOR_BUILTIN(builtin_visual_picked_get_ex) { return mouse_pick(a1); }

VEXOR_BUILTIN(builtin_x_picked) { return is_cloned_model_ref(a1) && mouse_pick(a1) == a1 ? kTrue : 0; }

VEXOR_BUILTIN(builtin_x_pick_pt) {
  const rm::Vec3 p = pick_state().point;
  if (a1 < 0 || a1 > 2) return 0;
  return position_units(a1 == 0 ? p.x : a1 == 1 ? p.y : p.z);
}

// The caster and the marker are left out of the ray: it starts inside the
// one and would find the other where it put it last time.
VEXOR_BUILTIN(builtin_visual_ray) {
  const ElementRecord* e = element_arg(a1);
  const Scene& s = scene();
  if (!e || !s.main_scene) return 0;
  const motion::Facing facing = motion::element_facing(*e);
  const rm::Vec3 origin{float(e->position_x) / kPositionPerMetre, float(e->position_y) / kPositionPerMetre,
                        float(e->position_z) / kPositionPerMetre};
  const rm::Vec3 direction{facing.forward.x / kFixedOne, facing.forward.y / kFixedOne, facing.forward.z / kFixedOne};
  ElementRecord* marker = element_arg(a2);
  std::vector<const rm::Frame*> skip{element_frame(*e)};
  if (marker) skip.push_back(element_frame(*marker));
  const int32_t found = first_counting(rm::ray_pick(*s.main_scene, origin, direction), 0, skip);
  if (found && marker) {
    const rm::Vec3 p = pick_state().point;
    marker->position_x = position_units(p.x);
    marker->position_y = position_units(p.y);
    marker->position_z = position_units(p.z);
  }
  return found;
}

VEXOR_BUILTIN(builtin_sprite_3d_pos) {
  const ElementRecord* e = element_arg(a1);
  ElementRecord* sprite = element_arg(a2);
  const rm::Viewport* v = camera_viewport(a5);
  if (!e || !sprite || !v) return 0;
  const rm::Vec4 p = v->transform({float(e->position_x) / kPositionPerMetre, float(e->position_y) / kPositionPerMetre,
                                   float(e->position_z) / kPositionPerMetre});
  if (p.w == 0 || !std::isfinite(p.w)) return 0;
  // To the nearest pixel: a point at a pixel's centre must not fall short of it.
  const double x = std::round(double(p.x) / p.w), y = std::round(double(p.y) / p.w);
  sprite->position_x = static_cast<int32_t>(std::clamp(x + a3, double{INT32_MIN}, double{INT32_MAX}));
  sprite->position_y = static_cast<int32_t>(std::clamp(y + a4, double{INT32_MIN}, double{INT32_MAX}));
  const float w = std::clamp(p.w, -kSpriteDepthLimit, kSpriteDepthLimit);
  return static_cast<int32_t>(w * kPositionPerMetre);
}

VEXOR_BUILTIN(builtin_sprite_picked) {
  const ElementRecord* e = element_arg(a1);
  if (!e || !drawn(*e)) return 0;
  int width = 0, height = 0;
  screen_size(&width, &height);
  const platform::MouseState& m = engine().input.mouse;
  return sprite_pixel_at(*e, width, height, m.x, m.y) ? kTrue : 0;
}

VEXOR_BUILTIN(builtin_counter_picked) {
  const ElementRecord* e = element_arg(a1);
  if (!e || !drawn(*e)) return 0;
  int width = 0, height = 0;
  screen_size(&width, &height);
  const platform::MouseState& m = engine().input.mouse;
  return counter_glyph_at(*e, width, height, m.x, m.y) ? kTrue : 0;
}

VEXOR_BUILTIN(builtin_camera_fov) {
  const ElementRecord* e = element_arg(a1);
  const ObjectRecord* o = e ? object_from_ref(e->current_frame) : nullptr;
  const int32_t* block = o ? camera_block(*o) : nullptr;
  return block ? block[kCameraFovInt] : 0;
}

VEXOR_BUILTIN(builtin_camera_fov_set) {
  rm::Viewport* v = camera_viewport(a1);
  if (!v || a2 <= 0) return 0;
  const float front = static_cast<float>(checked_front_value()) / 100;
  v->set_field(front * kHalfScreenRows / static_cast<float>(a2));
  return 0;
}

}  // namespace vexor
