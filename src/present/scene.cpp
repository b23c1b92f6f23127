#include "present/scene.h"

namespace vexor {

Scene& scene() {
  static Scene s;
  return s;
}

void scene_setup() {
  Scene& s = scene();
  scene_teardown();
  s.main_scene = rm::Frame::create();
  for (rm::AnimationPtr& spline : s.splines) {
    spline = std::make_shared<rm::Animation>();
    spline->set_frame(rm::Frame::create(s.main_scene));
  }
}

void scene_teardown() {
  Scene& s = scene();
  for (rm::AnimationPtr& spline : s.splines) spline.reset();
  s.main_scene.reset();
}

}  // namespace vexor
