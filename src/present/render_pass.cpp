/*
 * Draws one frame into the display's back surface and optionally flips it. For each drawn camera
 * element, draw_cameras first turns look-at elements toward the camera and maps chrome. It then
 * renders the background (mode 1), the main and overlay scenes, and the volume shadows. When bit 0
 * of flats priority is set, the overlays are rendered after every camera instead. The 2D layers
 * are then drawn over the 3D picture.
 */
#include "present/render_pass.h"

#include "core/engine_state.h"
#include "core/presentation.h"
#include "core/run_state.h"
#include "present/hood.h"
#include "present/media_play.h"
#include "present/scene.h"
#include "present/screen_layers.h"
#include "present/screen_text_drawing.h"
#include "world/element_types.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor {

namespace {

// The field of view is kept as a ratio of 240 screen rows to the front value.
constexpr float kHalfScreenRows = 240;
// Extra offset per volume shadow in multi-layer mode: the nth layer is pushed n x 0.001 beyond the
// first.
constexpr float kShadowLayerStep = 0.001f;

bool camera_drawn(const ElementRecord& e) {
  return (e.flags & flag::kDrawnMask) == flag::kDrawnMask && current_kind(e) == kind::kCamera;
}

rm::Viewport* viewport_of(const ElementRecord& e) {
  return scene().objects[object_index(e.current_frame)].viewport.get();
}

// The frame of an element that is on, or null (X objects have no element).
rm::Frame* frame_of_live_element(int32_t ref) {
  const ElementRecord* e = element_from_ref(ref);
  // Elements that are off drop out of the look-at and chrome work.
  if (!e || !(e->flags & flag::kOn) || !valid_object_ref(e->current_frame)) return nullptr;
  return scene().objects[object_index(e->current_frame)].frame.get();
}

void turn_to_camera(const rm::Frame& camera) {
  Scene& s = scene();
  for (int32_t ref : s.look_at_list)
    if (rm::Frame* f = frame_of_live_element(ref)) f->look_at(camera, s.main_scene.get());
}

// Chrome: texture coordinates from each vertex normal as the camera sees it.
void map_chrome(const rm::Frame& camera) {
  for (const ChromeEntry& entry : scene().chrome_list) {
    rm::Frame* f = frame_of_live_element(entry.reference);
    for (int32_t child : entry.path) {
      if (!f || child == -1) break;
      f = child >= 0 && static_cast<size_t>(child) < f->children().size() ? f->children()[child].get() : nullptr;
    }
    if (!f || entry.visual < 0 || static_cast<size_t>(entry.visual) >= f->visuals().size()) continue;
    const rm::MeshPtr* mesh = std::get_if<rm::MeshPtr>(&f->visuals()[entry.visual]);
    // One normal per vertex is required, because normal(i) is read for every vertex.
    if (!mesh || !*mesh || (*mesh)->normal_count() < (*mesh)->vertex_count()) continue;
    rm::Mesh& m = **mesh;
    const rm::Mat4 to_camera = f->transform_to(&camera);
    for (size_t i = 0; i < m.vertex_count(); ++i) {
      const rm::Vec3 p = rm::transform_point(to_camera, m.vertex(i));
      // Transforming the vertex plus its normal and subtracting the transformed vertex cancels the
      // translation, leaving the camera-space direction. A normal along the camera's +x maps to
      // (1, 0.5), and one along +y maps to (0.5, 0).
      const rm::Vec3 n = rm::normalise(rm::transform_point(to_camera, m.vertex(i) + m.normal(i)) - p);
      m.set_texcoord(i, {0.5f + 0.5f * n.x, 0.5f - 0.5f * n.y});
    }
  }
}

// Volume shadows are drawn with their clip planes pushed a little beyond
// the scene's, layer after layer when each has its own depth.
void shadow_pass(rm::Viewport& vp, rm::RenderDevice& device) {
  Scene& s = scene();
  if (s.volume_shadows.empty()) return;
  const float front = vp.front(), back = vp.back(), field = vp.field();
  // ratio is the lens, and push keeps it fixed as the front plane moves. Front 1 and field 2 give
  // a ratio of 120, and an offset of 0.01 then sets the field to 1.01 x 240 / 120 = 2.02.
  const float ratio = front * kHalfScreenRows / field;
  auto push = [&](float offset) {
    vp.set_back(back + offset);
    vp.set_front(front + offset);
    vp.set_field((front + offset) * kHalfScreenRows / ratio);
  };
  if (s.modes.shadow_multi_layer) {
    float offset = s.modes.shadow_depth_offset;
    for (const VolumeShadow& v : s.volume_shadows) {
      push(offset);
      if (v.frame) vp.render(*v.frame, device);
      offset += kShadowLayerStep;
    }
  } else {
    push(s.modes.shadow_depth_offset);
    vp.render(*s.shadow_scene, device);
  }
  // The viewport's own planes are put back, so the next camera and the next pass start from them.
  vp.set_front(front);
  vp.set_back(back);
  vp.set_field(field);
}

void draw_cameras(display::Surface& back) {
  Scene& s = scene();
  rm::RenderDevice& device = scene_device_for(back);
  const Arena& a = arena();
  const int last = project().last;
  const bool overlays_last = (s.modes.flats_priority & 1) != 0;
  for (int i = 0; i <= last && i < kMaxElements; ++i) {
    if (!camera_drawn(a.elements[i])) continue;
    rm::Viewport* vp = viewport_of(a.elements[i]);
    if (!vp || !vp->camera()) continue;
    const rm::Frame& camera = *vp->camera();
    turn_to_camera(camera);
    map_chrome(camera);
    vp->clear_depth(device);
    if (s.modes.background_mode == 1) {
      // The hood is moved to the camera's main-scene position before the background scene, which
      // is rendered ahead of the main scene.
      hood_follow(camera.position(s.main_scene.get()));
      vp->render(*s.background_scene, device);
    }
    vp->render(*s.main_scene, device);
    if (!overlays_last) vp->render(*s.overlay_scene, device);
    shadow_pass(*vp, device);
  }
  // Both lists are cleared only after every camera has used them, so an entry lasts a single pass.
  s.look_at_list.clear();
  s.chrome_list.clear();
  if (!overlays_last) return;
  for (int i = 0; i <= last && i < kMaxElements; ++i) {
    if (!camera_drawn(a.elements[i])) continue;
    if (rm::Viewport* vp = viewport_of(a.elements[i])) vp->render(*s.overlay_scene, device);
  }
}

}  // namespace

void render_pass(bool flip) {
  EngineState& e = engine();
  if (!e.display || !e.render_enabled) return;
  display::Surface& back = e.display->back();
  // Without a main scene the 3D cameras are skipped, but the 2D layers below are still drawn.
  if (scene().main_scene) draw_cameras(back);
  // These are drawn after the cameras, so counters, sprites, texts, the debug line and video lie
  // over the 3D picture.
  draw_counters_and_sprites(back, project().last, scene().modes.selected_sprite, run_state().frames_rendered);
  draw_screen_texts(back);
  draw_debug_line(back);
  media_draw_task_video(back);
  if (flip) display_flip();
}

}  // namespace vexor
