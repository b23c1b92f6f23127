/*
 * Brain built-ins for an element's model animation fields and its scale. Animation reads and
 * writes go through model_object, which accepts only X-model elements and returns the object
 * behind their current frame; other elements read 0 and ignore writes. Setting the scale stores
 * three scale fields and rebuilds the element's area from its current frame's hierarchy box,
 * scaled. Flat shapes take only x and y scale and keep their area.
 */
#include "present/model_builtins.h"

#include "builtins/builtin_args.h"
#include "present/model_area.h"
#include "present/scene.h"
#include "present/x_models.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

// Scales arrive in thousandths, so 1500 means 1.5 times.
constexpr float kScaleUnit = 1000;

// The current object of an X-model element.
ObjectRecord* model_object(int32_t ref) {
  const ElementRecord* e = element_arg(ref);
  if (!e || current_kind(*e) != kind::kModel) return nullptr;
  return object_from_ref(e->current_frame);
}

int32_t model_int_of(int32_t ref, int index) {
  const ObjectRecord* o = model_object(ref);
  return o ? o->ints()[index] : 0;
}

void model_int_set(int32_t ref, int index, int32_t value) {
  if (ObjectRecord* o = model_object(ref)) o->ints()[index] = value;
}

bool scalable(const ElementRecord& e) {
  const int32_t k = current_kind(e);
  return k == kind::kVisual || k == kind::kModel;
}

// The scale fields belong to every kind that is drawn scaled.
const ElementRecord* scaled_element(int32_t ref) {
  // Flat shapes can read their scale here but can set it only through builtin_flat_scale_set.
  const ElementRecord* e = element_arg(ref);
  return e && (scalable(*e) || current_kind(*e) == kind::kFlatShape) ? e : nullptr;
}

}  // namespace

void scaled_model_area(int32_t* area, const rm::Box& box, const int32_t scale[3]) {
  if (box.empty()) return;
  const rm::Vec3 s{static_cast<float>(scale[0]) / kScaleUnit, static_cast<float>(scale[1]) / kScaleUnit,
                   static_cast<float>(scale[2]) / kScaleUnit};
  rm::Box scaled;
  // Only the two corners are scaled: a box from -1 to 2 in x, at scale 1500, spans -1.5 to 3.
  scaled.add(rm::Vec3{box.min.x * s.x, box.min.y * s.y, box.min.z * s.z});
  scaled.add(rm::Vec3{box.max.x * s.x, box.max.y * s.y, box.max.z * s.z});
  // The area is reset first, so it holds this box alone rather than a union with earlier ones; an
  // empty box returns early and leaves the old area in place.
  reset_model_area(area);
  widen_model_area(area, scaled);
}

VEXOR_BUILTIN(builtin_h_animation_speed) { return model_int_of(a1, model_int::kSpeed); }

VEXOR_BUILTIN(builtin_h_animation_speed_set) {
  model_int_set(a1, model_int::kSpeed, a2);
  return 0;
}

VEXOR_BUILTIN(builtin_h_animation_tick) { return model_int_of(a1, model_int::kTick); }

VEXOR_BUILTIN(builtin_h_animation_tick_set) {
  model_int_set(a1, model_int::kTick, a2);
  return 0;
}

VEXOR_BUILTIN(builtin_h_animation_range_set) {
  model_int_set(a1, model_int::kRangeStart, a2);
  model_int_set(a1, model_int::kRangeEnd, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_h_animation_range_start) { return model_int_of(a1, model_int::kRangeStart); }

VEXOR_BUILTIN(builtin_h_animation_range_end) { return model_int_of(a1, model_int::kRangeEnd); }

// The scene carries the scale onto the model's frame every frame; the box
// is measured here, from the geometry at its own size.
VEXOR_BUILTIN(builtin_scale_set) {
  ElementRecord* e = element_arg(a1);
  if (!e || !scalable(*e)) return 0;
  // The scale fields change before the frame check, so they are stored even when the object has no
  // frame and the area stays as it was.
  e->scale_x = a2;
  e->scale_y = a3;
  e->scale_z = a4;
  // The box is measured from the frame's geometry at its own size and scaled here.
  const rm::Frame* f = scene().objects[object_index(e->current_frame)].frame.get();
  if (!f) return 0;
  const int32_t scale[3] = {a2, a3, a4};
  scaled_model_area(e->area, f->hierarchy_box(), scale);
  return 0;
}

VEXOR_BUILTIN(builtin_scale_x) {
  const ElementRecord* e = scaled_element(a1);
  return e ? e->scale_x : 0;
}

VEXOR_BUILTIN(builtin_scale_y) {
  const ElementRecord* e = scaled_element(a1);
  return e ? e->scale_y : 0;
}

VEXOR_BUILTIN(builtin_scale_z) {
  const ElementRecord* e = scaled_element(a1);
  return e ? e->scale_z : 0;
}

VEXOR_BUILTIN(builtin_flat_scale_set) {
  ElementRecord* e = element_arg(a1);
  if (!e || current_kind(*e) != kind::kFlatShape) return 0;
  // Only x and y change; scale_z and the area stay as they were.
  e->scale_x = a2;
  e->scale_y = a3;
  return 0;
}

}  // namespace vexor
