/*
 * Implements the bounded pose stack. push copies kPoseInts ints, starting at kPoseFirstInt, into
 * the next entry, and pop copies the top entry back.
 */
#include "builtins/pose_stack.h"

#include <algorithm>

#include "builtins/builtin_args.h"

namespace vexor {

bool PoseStack::push(const ElementRecord& e) {
  if (size_ == kPoseStackEntries) return false;
  // size_ is incremented after indexing, and pop decrements before indexing.
  std::copy_n(e.ints() + kPoseFirstInt, kPoseInts, entries_[static_cast<size_t>(size_++)].begin());
  return true;
}

bool PoseStack::pop(ElementRecord& e) {
  if (size_ == 0) return false;
  const auto& top = entries_[static_cast<size_t>(--size_)];
  std::copy(top.begin(), top.end(), e.ints() + kPoseFirstInt);
  return true;
}

PoseStack& pose_stack() {
  static PoseStack stack;
  return stack;
}

VEXOR_BUILTIN(builtin_push) {
  // The built-ins ignore a full or empty stack.
  if (const ElementRecord* e = element_arg(a1)) pose_stack().push(*e);
  return 0;
}

VEXOR_BUILTIN(builtin_pop) {
  if (ElementRecord* e = element_arg(a1)) pose_stack().pop(*e);
  return 0;
}

}  // namespace vexor
