#include "present/scene_cameras.h"

#include <memory>

#include "present/display_geometry.h"
#include "present/scene.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/project.h"
#include "world/project_loader.h"

namespace vexor {

namespace {

constexpr int32_t kLargestFront = 100;
// Viewport field at the front clip plane for a 480-row screen: half its height.
constexpr float kHalfScreenRows = 240;

int32_t scaled(int32_t v, int32_t percent) { return static_cast<int32_t>(int64_t{v} * percent / 100); }

}  // namespace

int32_t checked_front_value() {
  int32_t& front = project().scene.camera_field;
  if (front < 1 || front > kLargestFront) front = kLargestFront;
  return front;
}

const int32_t* camera_block(const ObjectRecord& o) {
  if (o.kind_tag != kind::kCamera || !arena_contains(o.data, kCameraDataInts * 4)) return nullptr;
  return arena_pointer<const int32_t>(o.data);
}

display::Rect camera_fill_rect(const int32_t* b, int32_t percent) {
  using namespace camera_data;
  return {scaled(b[kLeft], percent), scaled(b[kTop], percent), scaled(b[kRight] + 1, percent),
          scaled(b[kBottom] + 1, percent)};
}

void build_cameras() {
  using namespace camera_data;
  Scene& s = scene();
  const int32_t percent = display_scale_percent();
  const float front = static_cast<float>(checked_front_value()) / 100;
  const float back = static_cast<float>(project().scene.clip_distance);
  const int count = loader_state().object_count;
  for (int k = 0; k < count; ++k) {
    const int32_t* b = camera_block(arena().objects[k]);
    if (!b) continue;
    SceneObject& o = s.objects[k];
    o.frame = rm::Frame::create(s.main_scene);
    o.viewport = std::make_unique<rm::Viewport>(o.frame, scaled(b[kLeft], percent), scaled(b[kTop], percent),
                                                scaled(b[kWidth], percent), scaled(b[kHeight], percent));
    // Back first: the viewport refuses a front at or beyond its back.
    o.viewport->set_back(back);
    o.viewport->set_front(front);
    // A lens that is not negative leaves the viewport's own field.
    if (b[kLens] < 0) o.viewport->set_field(kHalfScreenRows * front / static_cast<float>(-int64_t{b[kLens]}));
  }
}

}  // namespace vexor
