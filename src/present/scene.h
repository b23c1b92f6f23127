// The 3D scene of a running project: its roots and the objects shared by the
// whole run. Set up after the project's objects are loaded and before any
// brain runs; torn down when the run ends. Brains reach it only through
// built-ins.
#pragma once

#include <array>

#include "platform/rm/animation.h"
#include "platform/rm/frame.h"

namespace vexor {

// Key-framed paths brains build and sample; each drives a frame of its own.
inline constexpr int kSplineCount = 50;

struct Scene {
  rm::FramePtr main_scene;
  std::array<rm::AnimationPtr, kSplineCount> splines{};
};

Scene& scene();

void scene_setup();
// Releases everything scene_setup made; every pointer is null afterwards.
void scene_teardown();

}  // namespace vexor
