/*
 * Turns light objects into scene lights: build_lights walks elements 0 to last, and for each whose
 * current frame refers to a light object it makes a frame under the main scene. When the light
 * kind is known, it also attaches a light built by light_from_settings.
 */
#include "present/scene_lights.h"

#include <memory>

#include "present/scene.h"
#include "world/element_types.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor {

namespace {

constexpr int32_t kLastLightKind = 4;
constexpr float kLightRange = 30;
constexpr float kPenumbra = 1.5f;

}  // namespace

rm::Light light_from_settings(int32_t kind, int32_t colour, int32_t attenuation) {
  rm::Light l;
  l.kind = static_cast<rm::LightKind>(kind);
  // Each channel of 0xRRGGBB is scaled to 0-1, so 0xFF8000 gives about (1, 0.5, 0).
  l.colour = {static_cast<float>((colour >> 16) & 0xFF) / 255, static_cast<float>((colour >> 8) & 0xFF) / 255,
              static_cast<float>(colour & 0xFF) / 255, 1};
  l.constant = 0;
  // Only the low 10 bits count: an attenuation code of 0 gives linear 1, and 512 gives 0.5.
  l.linear = 1 - static_cast<float>(attenuation & 0x3FF) / 1024;
  l.quadratic = 0;
  l.umbra = 0;
  l.penumbra = kPenumbra;
  l.range = kLightRange;
  return l;
}

void build_lights() {
  Scene& s = scene();
  const Arena& a = arena();
  for (int i = 0; i <= project().last && i < kMaxElements; ++i) {
    const ElementRecord& e = a.elements[i];
    const ObjectRecord* o = object_from_ref(e.current_frame);
    if (!o || o->kind_tag != kind::kLight) continue;
    SceneObject& so = s.objects[object_index(e.current_frame)];
    so.frame = rm::Frame::create(s.main_scene);
    // A kind the scene does not know makes no light; the frame stays.
    const int32_t light_kind = o->ints()[1];
    if (light_kind < 0 || light_kind > kLastLightKind) continue;
    // An element that is not on still gets a light, but a black one.
    const int32_t colour = (e.flags & flag::kOn) ? o->ints()[2] : 0;
    so.light = std::make_shared<rm::Light>(light_from_settings(light_kind, colour, o->ints()[3]));
    so.frame->add_light(so.light);
  }
}

}  // namespace vexor
