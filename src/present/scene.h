// The 3D scene of a running project: its four roots, the per-object arrays
// indexed by object number, and the objects shared by the whole run. Built
// after the project's objects are loaded and before any brain runs; torn down
// when the run ends. Brains reach it only through built-ins.
//
// Roots: the background scene holds the two hood frames; the main scene the
// frames of visuals, X models, lights, cameras and splines; the shadow scene
// the volume-shadow frames; the overlay scene flat-shape decals and
// translucent visuals.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/arena.h"
#include "platform/raster/raster.h"
#include "platform/rm/animation.h"
#include "platform/rm/frame.h"
#include "platform/rm/light.h"
#include "platform/rm/viewport.h"
#include "present/shadow_volume.h"

namespace vexor {

// Key-framed paths brains build and sample; each drives a frame of its own.
inline constexpr int kSplineCount = 50;
// The hood is two halves, each a frame holding one mesh.
inline constexpr int kHoodHalves = 2;

// Per object (ObjectRecord index), what the scene made for it.
struct SceneObject {
  rm::FramePtr frame;                      // visuals, X models, flat shapes, lights, cameras
  std::unique_ptr<rm::Viewport> viewport;  // cameras
  rm::LightPtr light;                      // lights
  rm::TexturePtr flat_texture;             // flat shapes
  int master = -1;                         // the object whose geometry this one shows
};

// A volume shadow: a frame under the shadow scene that follows the frame of
// the receiver it darkens.
struct VolumeShadow {
  rm::FramePtr frame;
  rm::FramePtr receiver;
};

// Where planar shadows fall, in the scene's space: shadow_add's plane.
struct PlanarShadowPlane {
  rm::Vec3 point;
  rm::Vec3 normal{0, 1000.0f / 1024.0f, 0};
};

// An entry of the chrome list: whose part to re-map for the camera.
struct ChromeEntry {
  int32_t reference = 0;                   // element (or X-object) reference
  std::array<int32_t, 4> path{-1, -1, -1, -1};  // child indices, -1 ends the path
  int32_t visual = 0;                      // index among the part frame's visuals
};

// Settings the rendering built-ins change while a run goes on.
struct SceneModes {
  int32_t background_mode = 1;   // 0 none, 1 hood, 2 and above: camera rectangles filled
  int32_t flats_priority = 0;    // bit 0: overlays drawn after every camera's main scene
  float shadow_depth_offset = 0.001f;
  bool shadow_multi_layer = false;
  int selected_sprite = -1;      // element index of the sprite an editor blinks, -1 none
  // Handed to the device at every render pass; a scene starts with sorted
  // transparency and highlights from a distant viewer.
  rm::RenderModes render{.sorted_transparency = true, .view_dependent_specular = false};
};

// What drawing into the display needs: the rasterizer, a depth buffer at the
// display's size, and the device copies of textures.
struct SceneDevice {
  raster::Rasterizer rasterizer;
  std::unique_ptr<raster::DepthBuffer> depth;
  rm::RenderDevice device;
};

struct Scene {
  rm::FramePtr background_scene;
  rm::FramePtr main_scene;
  rm::FramePtr shadow_scene;
  rm::FramePtr overlay_scene;
  std::array<SceneObject, kMaxObjects> objects{};
  std::array<rm::AnimationPtr, kSplineCount> splines{};
  // Carries the rotation and scale of scaled visuals and models onto their frames.
  rm::AnimationPtr interpolation;
  std::array<rm::FramePtr, kHoodHalves> hood_frames{};
  std::array<rm::MeshPtr, kHoodHalves> hood_meshes{};
  std::vector<VolumeShadow> volume_shadows;
  // Plane groups waiting for v_shadow_create.
  ShadowPlaneList shadow_planes;
  PlanarShadowPlane planar_shadow;
  // Emptied after every render pass; see render_pass.h.
  std::vector<int32_t> look_at_list;
  std::vector<ChromeEntry> chrome_list;
  // The volume-shadow record and the record material_apply applies.
  rm::MaterialOverride shadow_material;
  rm::MaterialOverride apply_material;
  SceneModes modes;
  std::unique_ptr<SceneDevice> device;
  // The engine's texture filtering setting; kept across scene builds.
  raster::Filter texture_filter = raster::Filter::kNearest;
};

Scene& scene();

// Builds the whole scene of the loaded project (roots, hood, visuals,
// lights, cameras, splines); any scene built before is torn down first.
void scene_setup();
// Releases everything scene_setup made, in order; every pointer is null
// afterwards.
void scene_teardown();

// Both override records as a scene build leaves them: diffuse and ambient
// white, no emission, no specular colour, power 5.
rm::MaterialOverride default_material_override();

// The rendering device bound to `target` (a depth buffer of its size is made
// when there is none of that size yet).
rm::RenderDevice& scene_device_for(display::Surface& target);

}  // namespace vexor
