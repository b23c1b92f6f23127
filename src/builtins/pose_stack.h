// The pose stack shared by all brains: `push` copies an element's position,
// rotation, velocity and spin (record ints 3 to 14) onto it, `pop` writes the
// top entry into any element. It lives for the whole process.
#pragma once

#include <array>
#include <cstdint>

#include "core/builtin_abi.h"
#include "core/element_record.h"

namespace vexor {

inline constexpr int kPoseStackEntries = 128;
inline constexpr int kPoseFirstInt = 3;
inline constexpr int kPoseInts = 12;

class PoseStack {
 public:
  // False (nothing held) when the stack is full.
  bool push(const ElementRecord& e);
  // False (the element untouched) when the stack is empty.
  bool pop(ElementRecord& e);
  int size() const { return size_; }

 private:
  std::array<std::array<int32_t, kPoseInts>, kPoseStackEntries> entries_{};
  int size_ = 0;
};

PoseStack& pose_stack();

VEXOR_BUILTIN(builtin_push);  // element
VEXOR_BUILTIN(builtin_pop);   // element

}  // namespace vexor
