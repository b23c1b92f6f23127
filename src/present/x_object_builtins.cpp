/*
 * Built-ins that turn brain integers into scene frames and back. Positions pass through
 * kPositionPerMetre, angles through kAnglePerTurn, and rotations go through the axis-angle
 * register. builtin_rotation_angle stores the axis that builtin_rotation_axis later reads.
 * builtin_rotation_axis_set and builtin_rotation_axis_add build the rotation that
 * builtin_orientation_set applies, so in each pair the first call must have run.
 */
#include "present/x_object_builtins.h"

#include <cmath>
#include <numbers>
#include <string>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "fixed/units.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "present/x_models.h"
#include "present/x_objects.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kAngleUnitsPerDegree = 512;
// Below this the x and y turns cannot be told apart (the z turn is a quarter).
constexpr float kGimbalLimit = 1e-6f;

// Position units, saturated at the ends of the 32-bit range.
int32_t position_units(double world) {
  // A NaN fails both tests and saturates to INT32_MIN.
  const double v = std::round(world * kPositionPerMetre);
  if (!(v > INT32_MIN)) return INT32_MIN;
  if (!(v < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

float world_units(int32_t position) { return static_cast<float>(position) / kPositionPerMetre; }

// The frame of an X object, or of an X-model element's current object.
rm::Frame* object_frame(int32_t ref) {
  // Cloned-model references go to the X-object table. Any other value must name an element whose
  // current kind is a model, and the frame of its current frame's object is returned.
  if (is_cloned_model_ref(ref)) return x_object_frame(ref);
  const ElementRecord* e = element_arg(ref);
  if (!e || current_kind(*e) != kind::kModel) return nullptr;
  return scene().objects[size_t(object_index(e->current_frame))].frame.get();
}

// A reference X object, or the main scene for 0; false for anything else.
bool reference_frame(int32_t ref, const rm::Frame** out) {
  if (ref == 0) {
    *out = scene().main_scene.get();
    return *out != nullptr;
  }
  *out = x_object_frame(ref);
  return *out != nullptr;
}

rm::Quat register_rotation(int32_t x, int32_t y, int32_t z, int32_t angle) {
  rm::Vec3 axis{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  // A zero axis has no direction, so the turn is taken about z.
  if (axis == rm::Vec3{}) axis = {0, 0, 1};
  const double radians = static_cast<double>(angle) * kTwoPi / kAnglePerTurn;
  return rm::quat_from_rotation(axis, static_cast<float>(radians));
}

int32_t angle_units(double radians) {
  const int64_t units = std::llround(radians * kAnglePerTurn / kTwoPi);
  // The value is rounded, then wrapped into 0 up to one unit less than a turn, so -1 unit becomes
  // kAnglePerTurn - 1.
  return static_cast<int32_t>(((units % kAnglePerTurn) + kAnglePerTurn) % kAnglePerTurn);
}

}  // namespace

void rotation_fields_from_quaternion(rm::Quat q, int32_t* x, int32_t* y, int32_t* z) {
  // Rows of the rotation: the turned x axis (right), y axis (up) and z axis
  // (direction). The y turn comes last and keeps every y component, which
  // gives the x and z turns first.
  const rm::Mat4 m = rm::Mat4::rotation(rm::quat_normalise(q));
  const rm::Vec3 right = m.row(0), up = m.row(1), direction = m.row(2);
  // cos_z is the cosine of the z turn, taken from the y components of direction and up.
  const double cos_z = std::hypot(direction.y, up.y);
  double ax = 0, ay = 0, az = 0;
  if (cos_z > kGimbalLimit) {
    ax = std::atan2(-direction.y, up.y);
    az = std::atan2(right.y, cos_z);
    ay = std::atan2(right.z, right.x);
  } else {
    // Near a quarter turn about z, the x and y turns share an axis. The x turn is left at 0 and
    // the whole remaining turn goes to y.
    az = right.y > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    ay = std::atan2(-direction.x, direction.z);
  }
  *x = angle_units(ax);
  *y = angle_units(ay);
  *z = angle_units(az);
}

VEXOR_BUILTIN(builtin_x_load) {
  std::string path;
  // Work is charged only after the path argument has been read. A missing argument or a refused
  // charge returns 0 without loading.
  if (!text_argument(a1, &path) || !brain_charge_work(kWorkPerMediaOpen)) return 0;
  return x_object_load(path, a2);
}

VEXOR_BUILTIN(builtin_x_clone) {
  const ElementRecord* e = element_arg(a2);
  if (!e || current_kind(*e) != kind::kModel || !brain_charge_work(kWorkPerMediaOpen)) return 0;
  // The element's file for its current animation frame is loaded again as a new X object under
  // parent a1.
  return x_object_load(x_model_element_path(element_index(a2), animation_frame(*e)), a1);
}

VEXOR_BUILTIN(builtin_x_kill) {
  x_object_kill(a1);
  return 0;
}

VEXOR_BUILTIN(builtin_x_element_get) {
  PartPath path;
  set_part_path(path, a2, a3, a4, a5, 0);
  rm::Frame* part = part_frame(a1, path);
  // Borrowing a frame that is already in the table returns its existing reference.
  return part ? x_object_borrow(part->shared_from_this()) : 0;
}

VEXOR_BUILTIN(builtin_position) {
  const rm::Frame* f = object_frame(a1);
  const rm::Frame* reference = nullptr;
  // A bad object, an axis outside 0-2, or a reference that is neither 0 nor a live X object
  // returns 0, the same as a position of 0.
  if (!f || a2 < 0 || a2 > 2 || !reference_frame(a3, &reference)) return 0;
  const rm::Vec3 p = f->position(reference);
  return position_units(a2 == 0 ? p.x : a2 == 1 ? p.y : p.z);
}

VEXOR_BUILTIN(builtin_position_set) {
  if (rm::Frame* f = x_object_frame(a1)) {
    // An X object moves relative to its own parent. An element takes the integers as they are,
    // without conversion.
    f->set_position(f->parent(), {world_units(a2), world_units(a3), world_units(a4)});
  } else if (ElementRecord* e = element_arg(a1)) {
    e->position_x = a2;
    e->position_y = a3;
    e->position_z = a4;
  }
  return 0;
}

VEXOR_BUILTIN(builtin_rotation_angle) {
  const rm::Frame* f = object_frame(a1);
  const rm::Frame* reference = nullptr;
  if (!f || !reference_frame(a2, &reference)) return 0;
  rm::Quat q = rm::quat_normalise(f->quaternion(reference));
  // The shorter way round: an angle of 0 to 180 degrees.
  if (q.s < 0) q = {-q.s, -q.v};
  // The clamp keeps acos defined when rounding puts s just above 1.
  const double half = std::acos(std::min(1.0, static_cast<double>(q.s)));
  const rm::Vec3 axis = rm::normalise(q.v);
  // With no rotation the axis is a zero vector, so z is kept instead.
  axis_angle_register().kept_axis = axis == rm::Vec3{} ? rm::Vec3{0, 0, 1} : axis;
  // For example, a quarter turn has a half angle of pi/4 and returns 90 x 512 = 46080.
  return static_cast<int32_t>(std::llround(2 * half * 180 / std::numbers::pi * kAngleUnitsPerDegree));
}

VEXOR_BUILTIN(builtin_rotation_axis) {
  const rm::Vec3 a = axis_angle_register().kept_axis;
  if (a1 < 0 || a1 > 2) return 0;
  // The kept axis is a unit vector, scaled the same way as a position.
  return position_units(a1 == 0 ? a.x : a1 == 1 ? a.y : a.z);
}

VEXOR_BUILTIN(builtin_rotation_axis_set) {
  axis_angle_register().rotation = register_rotation(a1, a2, a3, a4);
  return 0;
}

VEXOR_BUILTIN(builtin_rotation_axis_add) {
  rm::Quat& r = axis_angle_register().rotation;
  // The new turn multiplies on the right of the register. The product is normalised so repeated
  // adds do not drift from unit length.
  r = rm::quat_normalise(rm::quat_multiply(r, register_rotation(a1, a2, a3, a4)));
  return 0;
}

VEXOR_BUILTIN(builtin_orientation_set) {
  const rm::Quat q = axis_angle_register().rotation;
  if (rm::Frame* f = x_object_frame(a1)) {
    f->set_quaternion(f->parent(), q);
  } else if (ElementRecord* e = element_arg(a1)) {
    // An element stores the register as its three rotation fields rather than as a quaternion.
    rotation_fields_from_quaternion(q, &e->rotation_x, &e->rotation_y, &e->rotation_z);
  }
  return 0;
}

}  // namespace vexor
