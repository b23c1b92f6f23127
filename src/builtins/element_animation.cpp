/*
 * Steps, reads and sets element animation frames and asks frame elements to be redrawn.
 * animate_step keeps a fixed-point accumulator in the record: speed adds 1/256 frames, each whole
 * frame moves current_frame, and only the fraction stays. current_frame refers to an object
 * record, so frame n lies n - 1 records after first_frame.
 */
#include "builtins/element_animation.h"

#include <utility>

#include "builtins/builtin_args.h"
#include "builtins/subsystem_hooks.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

// A frame element is drawn while its redraw counter (first area integer) is
// above 0; a refresh asks for four more drawings.
constexpr int32_t kFrameRedraws = 4;

void refresh(ElementRecord& e) { e.area[0] = kFrameRedraws; }

}  // namespace

int32_t animate_step(ElementRecord& e, int32_t first, int32_t last, int32_t speed) {
  const int32_t r = animation_frame(e);
  // A range end outside 1..frame_count leaves the record untouched, its accumulator included.
  if (first < 1 || first > e.frame_count || last < 1 || last > e.frame_count) return r;
  if (speed < 0) {
    std::swap(first, last);
    // Negated through unsigned arithmetic, so the most negative speed does not overflow.
    speed = static_cast<int32_t>(0u - static_cast<uint32_t>(speed));
  }
  const int32_t accumulator =
      static_cast<int32_t>(static_cast<uint32_t>(e.animation_accumulator) + static_cast<uint32_t>(speed));
  bool wrapped = false;
  if (accumulator >= 256) {
    // Frame numbers in 64 bits: the whole steps of one call reach 2^23.
    const int64_t steps = accumulator >> 8;
    int64_t n = r;
    if (first <= last) {
      const int64_t span = int64_t{last} - first + 1;
      n += steps;
      if (n > last) {
        // The range is cyclic from first to last.
        n -= (n - last + span - 1) / span * span;
        wrapped = true;
      }
      // A frame before the range jumps to `first`: with first 3, frame 1 plus one step is 2 and
      // lands on 3.
      if (n < first) n = first;
    } else {
      const int64_t span = int64_t{first} - last + 1;
      n -= steps;
      if (n > first) n = first;
      if (n < last) {
        // Backward alike: first 5 and last 2 give a span of 4. From frame 3 with 3 steps, n is 0;
        // one span brings it to 4.
        n += (last - n + span - 1) / span * span;
        wrapped = true;
      }
    }
    // Computed in unsigned arithmetic, so an unusual first_frame wraps instead of overflowing.
    e.current_frame = static_cast<int32_t>(static_cast<uint32_t>(e.first_frame) +
                                           static_cast<uint32_t>(kObjectRecordBytes * (n - 1)));
  }
  // Only the fraction stays: bits 8..15 of the accumulator are cleared.
  e.animation_accumulator = static_cast<int32_t>(static_cast<uint32_t>(accumulator) & 0xFFFF00FFu);
  return wrapped ? last : r;
}

VEXOR_BUILTIN(builtin_animate) {
  ElementRecord* e = element_arg(a1);
  return e ? animate_step(*e, a2, a3, a4) : 0;
}

VEXOR_BUILTIN(builtin_animation_frame) {
  ElementRecord* e = element_arg(a1);
  return e ? animation_frame(*e) : 0;
}

VEXOR_BUILTIN(builtin_animation_frame_set) {
  if (ElementRecord* e = element_arg(a1)) animation_frame_set(*e, a2);
  return 0;
}

VEXOR_BUILTIN(builtin_last_animation_frame) {
  ElementRecord* e = element_arg(a1);
  return e ? e->frame_count : 0;
}

VEXOR_BUILTIN(builtin_flash) {
  if (auto flash = subsystem_hooks().flash_screen) flash(a1);
  return 0;
}

VEXOR_BUILTIN(builtin_frame_refresh) {
  if (ElementRecord* e = element_arg(a1)) refresh(*e);
  return 0;
}

VEXOR_BUILTIN(builtin_frame_refresh_all) {
  for (int i = 0, last = last_element_index(); i <= last; ++i) {
    ElementRecord& e = arena().elements[i];
    // Only elements with every drawn bit set, whose current frame is a valid object reference, are
    // checked for the frame kind.
    if ((e.flags & flag::kDrawnMask) != flag::kDrawnMask || !valid_object_ref(e.current_frame)) continue;
    if (arena_pointer<ObjectRecord>(e.current_frame)->kind_tag == kind::kFrame) refresh(e);
  }
  return 0;
}

}  // namespace vexor
