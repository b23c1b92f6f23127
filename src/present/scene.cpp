/*
 * Builds the one scene shared by a run, tears it down, and binds it to a drawing surface. scene()
 * holds a single static Scene that every other function reaches. scene_setup tears down whatever
 * is there first, makes the four roots and sets them up, then runs the builders, which hang their
 * frames under those roots. scene_teardown detaches frames from their parents before dropping them
 * and releases the roots after the frames under them. scene_device_for makes the device only when
 * first needed and keeps its depth buffer at the target's size.
 */
#include "present/scene.h"

#include "core/engine_settings.h"
#include "present/screen_text_drawing.h"

#include "platform/rm/colour.h"
#include "present/hood.h"
#include "present/part_paths.h"
#include "present/picking.h"
#include "present/scene_cameras.h"
#include "present/scene_lights.h"
#include "present/sound.h"
#include "present/visual_build.h"
#include "present/x_objects.h"
#include "world/project.h"

namespace vexor {

namespace {

constexpr float kOverridePower = 5;
// Fog distances are kept in 1/512 world unit.
constexpr float kFogUnitsPerWorldUnit = 512;

// Scene background, fog colour and fog range of every root: fog stays off
// until a brain turns it on, and never applies to the background scene.
void set_root_settings(Scene& s) {
  // The project's fog colour is converted once and used as both the background and the fog colour
  // of every root.
  const SceneSettings& project_settings = project().scene;
  const rm::Colour background = rm::colour_from_argb(project_settings.fog_colour);
  s.background_scene->sort_mode = rm::SortMode::kFrontToBack;
  s.main_scene->sort_mode = rm::SortMode::kFrontToBack;
  s.shadow_scene->sort_mode = rm::SortMode::kFrontToBack;
  // The overlay root holds decals and translucent visuals, so it sorts back to front and farther
  // ones are drawn first.
  s.overlay_scene->sort_mode = rm::SortMode::kBackToFront;
  for (rm::Frame* root : {s.background_scene.get(), s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()}) {
    rm::SceneSettings& settings = root->scene_settings;
    settings.background = background;
    settings.fog_colour = background;
    settings.fog = false;
    // The background root gets the colours and fog off, but no fog range or density.
    if (root == s.background_scene.get()) continue;
    // Stored values are in 1/512 units, so a fog_start of 1024 becomes 2 world units.
    settings.fog_start = static_cast<float>(project_settings.fog_start) / kFogUnitsPerWorldUnit;
    settings.fog_end = static_cast<float>(project_settings.fog_end) / kFogUnitsPerWorldUnit;
    settings.fog_density = 0;
  }
}

// Detaching first takes the frame out of its parent's children before the pointer is dropped; a
// null pointer or a parentless frame is only reset.
void release_frame(rm::FramePtr& f) {
  if (f && f->parent()) f->parent()->remove_child(f);
  f.reset();
}

}  // namespace

// A function-local static, built on first call, so every module works on the same Scene.
Scene& scene() {
  static Scene s;
  return s;
}

rm::MaterialOverride default_material_override() {
  rm::MaterialOverride o;
  o.flags = rm::MaterialOverride::kDiffuse | rm::MaterialOverride::kAmbient | rm::MaterialOverride::kEmissive |
            rm::MaterialOverride::kSpecular | rm::MaterialOverride::kPower;
  o.diffuse = {1, 1, 1, 1};
  o.ambient = {1, 1, 1, 1};
  o.emissive = {0, 0, 0, 1};
  o.specular = {0, 0, 0, 1};
  o.power = kOverridePower;
  return o;
}

void scene_setup() {
  Scene& s = scene();
  // Tearing down first lets scene_setup run again for a new run without leaking the last scene.
  scene_teardown();
  s.modes = SceneModes{};
  s.shadow_planes.clear();
  s.planar_shadow = PlanarShadowPlane{};
  part_paths() = PartPaths{};
  s.texture_filter = texture_filter(settings().filtering);
  s.background_scene = rm::Frame::create();
  s.main_scene = rm::Frame::create();
  s.shadow_scene = rm::Frame::create();
  s.overlay_scene = rm::Frame::create();
  // Needs all four roots made above.
  set_root_settings(s);
  s.interpolation = std::make_shared<rm::Animation>();
  // The builders hang their frames under the roots, so they run only after the roots exist.
  build_hood();
  build_visual_objects();
  build_lights();
  build_cameras();
  sound_setup();
  // Each spline gets its own animation driving a fresh frame under the main scene.
  for (rm::AnimationPtr& spline : s.splines) {
    spline = std::make_shared<rm::Animation>();
    spline->set_frame(rm::Frame::create(s.main_scene));
  }
  s.shadow_material = default_material_override();
  s.apply_material = default_material_override();
}

void scene_teardown() {
  Scene& s = scene();
  release_visual_objects();
  screen_text_fonts_release();
  // Splines are still null when teardown runs before any setup, hence the skip.
  for (rm::AnimationPtr& spline : s.splines) {
    if (!spline) continue;
    rm::FramePtr f = spline->frame();
    release_frame(f);
    spline.reset();
  }
  s.interpolation.reset();
  sound_shutdown();
  // Lights are removed from their frames before the light pointers drop.
  for (SceneObject& o : s.objects)
    if (o.light && o.frame) o.frame->remove_light(o.light);
  for (SceneObject& o : s.objects) o.light.reset();
  for (SceneObject& o : s.objects) o.flat_texture.reset();
  for (SceneObject& o : s.objects) {
    release_frame(o.frame);
    o.master = -1;
  }
  for (VolumeShadow& v : s.volume_shadows) release_frame(v.frame);
  s.volume_shadows.clear();
  x_objects_release();
  pick_state() = PickState{};
  s.look_at_list.clear();
  s.chrome_list.clear();
  // The roots are reset only after every frame under them was detached; the background root
  // outlives the hood frames it holds.
  s.overlay_scene.reset();
  s.shadow_scene.reset();
  s.main_scene.reset();
  for (rm::FramePtr& f : s.hood_frames) release_frame(f);
  for (rm::MeshPtr& m : s.hood_meshes) m.reset();
  s.background_scene.reset();
  // Viewports hold their camera frames; they go last.
  for (SceneObject& o : s.objects) o.viewport.reset();
  s.device.reset();
}

// Calling this again with a differently sized target, say 800 x 600 after 640 x 480, replaces the
// depth buffer.
rm::RenderDevice& scene_device_for(display::Surface& target) {
  Scene& s = scene();
  if (!s.device) s.device = std::make_unique<SceneDevice>();
  SceneDevice& d = *s.device;
  if (!d.depth || d.depth->width() != target.width() || d.depth->height() != target.height())
    d.depth = std::make_unique<raster::DepthBuffer>(target.width(), target.height());
  // Target, filter and render modes are rebound on every call, so changes the built-ins made since
  // the last pass take effect.
  d.rasterizer.set_target({&target, d.depth.get()});
  d.device.rasterizer = &d.rasterizer;
  d.device.filter = s.texture_filter;
  d.device.modes = s.modes.render;
  return d.device;
}

}  // namespace vexor
