// X objects: frames that brains load, clone or borrow while a project runs,
// named by index | 0x80000000. Loaded and cloned entries own their frames
// and take them out of the scene when killed or torn down; borrowed entries
// stand for a part of an element's model and leave it where it is.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rm/frame.h"
#include "platform/rm/math.h"

namespace vexor {

inline constexpr int kMaxXObjects = 4096;

// Entries up to and including the highest one in use.
int x_object_count();
// The frame of an X-object reference; null for anything else and for
// empty entries.
rm::Frame* x_object_frame(int32_t ref);
// The reference of the entry holding `frame`, or 0.
int32_t x_object_of_frame(const rm::Frame* frame);

// Loads the X file at `path` (the default model when it is missing) into a
// new entry under the frame of X object `parent`, or under the main scene
// when parent is 0. The new reference, or 0 when the parent is not an X
// object, the table is full or nothing could be loaded.
int32_t x_object_load(std::string_view path, int32_t parent);
// An entry standing for `frame`, which stays where it is; a frame already in
// the table keeps its entry. 0 when the table is full.
int32_t x_object_borrow(const rm::FramePtr& frame);
// Empties an entry, taking an owned frame out of the scene. False when
// `ref` names no entry.
bool x_object_kill(int32_t ref);
// Empties the table at the end of a run; borrowed frames stay with their
// elements.
void x_objects_release();

// The axis-angle register: a rotation brains build and then hand to an
// element or X object, and the axis the last rotation_angle left.
struct AxisAngleRegister {
  rm::Quat rotation;
  rm::Vec3 kept_axis{0, 0, 1};
};
AxisAngleRegister& axis_angle_register();

}  // namespace vexor
