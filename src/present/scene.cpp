#include "present/scene.h"

namespace vexor {

Scene& scene() {
  static Scene s;
  return s;
}

void scene_setup() {
  Scene& s = scene();
  scene_teardown();
  s.background_scene = rm::Frame::create();
  s.main_scene = rm::Frame::create();
  s.shadow_scene = rm::Frame::create();
  s.overlay_scene = rm::Frame::create();
  for (rm::AnimationPtr& spline : s.splines) {
    spline = std::make_shared<rm::Animation>();
    spline->set_frame(rm::Frame::create(s.main_scene));
  }
}

void scene_teardown() {
  Scene& s = scene();
  for (rm::AnimationPtr& spline : s.splines) spline.reset();
  for (SceneObject& o : s.objects) o = SceneObject{};
  s.overlay_scene.reset();
  s.shadow_scene.reset();
  s.main_scene.reset();
  s.background_scene.reset();
}

}  // namespace vexor
