// The 3D scene of a running project: its four roots, the per-object arrays
// indexed by object number, and the objects shared by the whole run. Set up
// after the project's objects are loaded and before any brain runs; torn down
// when the run ends. Brains reach it only through built-ins.
//
// Roots: the background scene holds the two hood frames; the main scene the
// frames of visuals, X models, lights, cameras and splines; the shadow scene
// the volume-shadow frames; the overlay scene flat-shape decals and
// translucent visuals.
#pragma once

#include <array>
#include <memory>

#include "core/arena.h"
#include "platform/rm/animation.h"
#include "platform/rm/frame.h"
#include "platform/rm/light.h"
#include "platform/rm/viewport.h"

namespace vexor {

// Key-framed paths brains build and sample; each drives a frame of its own.
inline constexpr int kSplineCount = 50;

// Per object (ObjectRecord index), what the scene made for it.
struct SceneObject {
  rm::FramePtr frame;                      // visuals, X models, flat shapes, lights, cameras
  std::unique_ptr<rm::Viewport> viewport;  // cameras
  rm::LightPtr light;                      // lights
  rm::TexturePtr flat_texture;             // flat shapes
  int master = -1;                         // the object whose geometry this one shows
};

struct Scene {
  rm::FramePtr background_scene;
  rm::FramePtr main_scene;
  rm::FramePtr shadow_scene;
  rm::FramePtr overlay_scene;
  std::array<SceneObject, kMaxObjects> objects{};
  std::array<rm::AnimationPtr, kSplineCount> splines{};
};

Scene& scene();

void scene_setup();
// Releases everything scene_setup made; every pointer is null afterwards.
void scene_teardown();

}  // namespace vexor
