/*
 * Colour, material and light built-ins reach their targets from element references: object_of
 * accepts an element only when its current object is of the asked kind, then indexes the scene's
 * objects. light_of and model_frame narrow that result to a light or a frame. Colours come in as
 * bytes (0–255) and materials as thousandths; both are scaled to floats, and getters round back to
 * bytes. material_set fills the scene's one override record and material_apply copies it onto a
 * part frame, so a material must be set before it is applied.
 */
#include "present/colour_builtins.h"

#include <cmath>

#include "builtins/builtin_args.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

constexpr float kMaterialUnit = 1000;
constexpr float kByte = 255;
constexpr int32_t kIntensityMask = 0x3FF;
constexpr float kIntensityUnit = 1024;

float unit(int32_t byte) { return static_cast<float>(byte) / kByte; }
// Rounding makes bytes round-trip: 128 becomes about 0.502 and comes back as 128.
int32_t byte_of(float c) { return static_cast<int32_t>(std::lround(c * kByte)); }

// The scene's share of an element's current object when that object is of
// kind `kind_tag`; null otherwise.
SceneObject* object_of(int32_t ref, int32_t kind_tag) {
  const ElementRecord* e = element_arg(ref);
  if (!e || current_kind(*e) != kind_tag) return nullptr;
  return &scene().objects[object_index(e->current_frame)];
}

rm::Light* light_of(int32_t ref) {
  SceneObject* o = object_of(ref, kind::kLight);
  return o ? o->light.get() : nullptr;
}

// The frame of a VISUAL or X-model element.
rm::Frame* model_frame(int32_t ref) {
  SceneObject* o = object_of(ref, kind::kVisual);
  // A VISUAL is tried first, then an X model.
  if (!o) o = object_of(ref, kind::kModel);
  return o ? o->frame.get() : nullptr;
}

}  // namespace

void material_override_set(rm::MaterialOverride& o, int32_t type, int32_t red, int32_t green, int32_t blue,
                           int32_t alpha) {
  // No clamping: 500 gives 0.5, and 2000 gives 2.0.
  const rm::Colour c{static_cast<float>(red) / kMaterialUnit, static_cast<float>(green) / kMaterialUnit,
                     static_cast<float>(blue) / kMaterialUnit, static_cast<float>(alpha) / kMaterialUnit};
  switch (type) {
    case 0: o.diffuse = c; break;
    case 1: o.ambient = c; break;
    case 2: o.emissive = c; break;
    case 3: o.specular = c; break;
    // Power takes the red value alone; green, blue and alpha are ignored.
    case 4: o.power = c.r; break;
    default: break;
  }
}

VEXOR_BUILTIN(builtin_translucent) {
  ElementRecord* e = element_arg(a1);
  // Only bit 0 of the flag counts, so 2 clears the bit.
  if (e) e->flags = (e->flags & ~flag::kTranslucent) | ((a2 & 1) ? flag::kTranslucent : 0);
  return 0;
}

VEXOR_BUILTIN(builtin_visual_color_set) {
  rm::Frame* f = model_frame(a1);
  if (!f) return 0;
  // Red -1 hands colouring back to the meshes without touching the frame's stored colour.
  if (a2 == -1) {
    f->material_mode = rm::MaterialMode::kFromMesh;
    return 0;
  }
  // Alpha is fixed at 1, and bytes are not clamped: 510 gives 2.0.
  f->colour = {unit(a2), unit(a3), unit(a4), 1};
  f->material_mode = rm::MaterialMode::kFromFrame;
  return 0;
}

// A VISUAL takes the colour on its own frame: its meshes are shared with
// every element showing the same visual file, which keep their colours.
// Any other element's current part mesh takes it.
VEXOR_BUILTIN(builtin_visual_rgba_set) {
  const ElementRecord* e = element_arg(a1);
  // Elements that are not on are left unchanged.
  if (!e || !is_on(*e)) return 0;
  const rm::Colour c{unit(a2), unit(a3), unit(a4), unit(a5)};
  if (SceneObject* o = object_of(a1, kind::kVisual)) {
    if (!o->frame) return 0;
    o->frame->colour = c;
    o->frame->material_mode = rm::MaterialMode::kFromFrame;
    return 0;
  }
  // Other kinds colour the mesh of the current part path. Without a part frame or mesh, nothing
  // changes.
  const PartPath& path = part_paths().current;
  if (rm::Frame* f = part_frame(a1, path))
    if (rm::MeshPtr m = part_mesh(*f, path.visual)) m->set_colour(c);
  return 0;
}

VEXOR_BUILTIN(builtin_3dbg_color_set) {
  for (const rm::MeshPtr& m : scene().hood_meshes)
    if (m) m->set_colour({unit(a1), unit(a2), unit(a3), 1});
  return 0;
}

VEXOR_BUILTIN(builtin_background_color) {
  const ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const ObjectRecord* o = object_from_ref(e->current_frame);
  // Any kind other than BACKGROUND, or a missing object, reads as 0.
  return o && o->kind_tag == kind::kBackground ? o->ints()[3] : 0;
}

VEXOR_BUILTIN(builtin_light_color_set) {
  if (rm::Light* l = light_of(a1)) l->colour = {unit(a2), unit(a3), unit(a4), 1};
  return 0;
}

VEXOR_BUILTIN(builtin_light_color_red) {
  const rm::Light* l = light_of(a1);
  return l ? byte_of(l->colour.r) : 0;
}

VEXOR_BUILTIN(builtin_light_color_green) {
  const rm::Light* l = light_of(a1);
  return l ? byte_of(l->colour.g) : 0;
}

VEXOR_BUILTIN(builtin_light_color_blue) {
  const rm::Light* l = light_of(a1);
  return l ? byte_of(l->colour.b) : 0;
}

// A light's reach is its linear attenuation: 1024 is none, 0 is full.
VEXOR_BUILTIN(builtin_light_intensity_set) {
  // Only the low ten bits are used: 512 gives linear 0.5, and 1024 masks to 0, giving 1.
  if (rm::Light* l = light_of(a1)) l->linear = 1 - static_cast<float>(a2 & kIntensityMask) / kIntensityUnit;
  return 0;
}

VEXOR_BUILTIN(builtin_light_intensity) {
  const rm::Light* l = light_of(a1);
  // This inverts the setter: linear 0.5 reads back as round(0.5 × 1024) = 512.
  return l ? static_cast<int32_t>(std::lround((1 - l->linear) * kIntensityUnit)) : 0;
}

VEXOR_BUILTIN(builtin_material_set) {
  material_override_set(scene().apply_material, a1, a2, a3, a4, a5);
  return 0;
}

VEXOR_BUILTIN(builtin_material_apply) {
  // Without a frame for the current part, the call does nothing.
  if (rm::Frame* f = part_frame(a1, part_paths().current)) f->material_override = scene().apply_material;
  return 0;
}

}  // namespace vexor
