/*
 * Implements the element-state built-ins. Each one resolves its first argument through element_arg
 * and then reads, adds to or overwrites one integer of the record, its flag or signal word, a
 * storage slot or a global cell. Most reads give 0 and writes change nothing when the reference
 * names no element. Cloned-model references get separate handling, through subsystem hooks, only
 * for position reads and visibility. Additions wrap in 32 bits through add32. Sound and network
 * side effects go through optional hooks that are skipped when not installed.
 */
#include "builtins/element_state.h"

#include "builtins/builtin_args.h"
#include "builtins/subsystem_hooks.h"
#include "fixed/random.h"
#include "fixed/trig.h"
#include "fixed/units.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

namespace {

// Brain arithmetic wraps around in 32 bits.
int32_t add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// `state_reset` and `signal_reset` clear the mask's bits below bit 28; of
// bits 28..31 they keep those in the mask and clear the rest.
constexpr int32_t kResetXor = 0x0FFFFFFF;

// The last byte a pocket may name is the last byte of the record.
constexpr uint32_t kLastPocket = kElementRecordBytes - 1 - kPocketFirstByte;  // 843

// Treats the record as an int array. Gives 0 for a missing element, so a caller cannot tell that
// case from a stored 0.
int32_t field_read(int32_t ref, int field) {
  ElementRecord* e = element_arg(ref);
  return e ? e->ints()[field] : 0;
}
// The addition wraps, so 0x7FFFFFFF plus 1 stores INT32_MIN instead of overflowing signed
// arithmetic.
void field_add(int32_t ref, int field, int32_t v) {
  if (ElementRecord* e = element_arg(ref)) e->ints()[field] = add32(e->ints()[field], v);
}
void field_write(int32_t ref, int field, int32_t v) {
  if (ElementRecord* e = element_arg(ref)) e->ints()[field] = v;
}
// Copies the triple at `field` from one element to another.
void triple_copy(int32_t from_ref, int32_t to_ref, int field) {
  ElementRecord* from = element_arg(from_ref);
  ElementRecord* to = element_arg(to_ref);
  // Nothing is copied unless both references name elements. Copying an element onto itself
  // rewrites each integer with its own value.
  if (!from || !to) return;
  for (int i = 0; i < 3; ++i) to->ints()[field + i] = from->ints()[field + i];
}

// Position of an element, or of a cloned model in its parent frame.
int32_t position_read(int32_t ref, int axis) {
  // A cloned model has no record here. Its position comes from the hook as a double in metres and
  // is scaled to position units.
  if (is_cloned_model_ref(ref)) {
    auto position = subsystem_hooks().cloned_model_position;
    double value = 0;
    // Gives 0 when no hook is installed or when the hook reports failure.
    if (!position || !position(cloned_model_index(ref), axis, &value)) return 0;
    double scaled = value * static_cast<double>(kPositionPerMetre);
    // Out-of-range values, and NaN (which fails both comparisons), give INT32_MIN instead of an
    // undefined cast. The bounds admit every value that truncates into range; for example
    // -2147483648.9 truncates to INT32_MIN.
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(scaled);
  }
  // Axes 0, 1 and 2 select the consecutive x, y and z integers.
  return field_read(ref, field::kPositionX + axis);
}

// show / hide / enable / disable: a flag bit of an element, or an option of a
// cloned model.
void visibility_switch(int32_t ref, int32_t bit, bool set, void (*model_option)(int32_t, bool), bool model_on) {
  // A cloned model only reaches the option hook, and no flag bit is touched. model_on is passed on
  // its own because enabling clears a bit yet turns the option on.
  if (is_cloned_model_ref(ref)) {
    if (model_option) model_option(cloned_model_index(ref), model_on);
    return;
  }
  if (ElementRecord* e = element_arg(ref)) e->flags = set ? (e->flags | bit) : (e->flags & ~bit);
}

uint8_t* pocket_byte(ElementRecord& e, int32_t n) {
  // The unsigned cast turns a negative n into a huge value, so one comparison rejects both n < 0
  // and n > 843. n = 843 addresses the record's last byte.
  if (static_cast<uint32_t>(n) > kLastPocket) return nullptr;
  return reinterpret_cast<uint8_t*>(&e) + kPocketFirstByte + n;
}

}  // namespace

// Rewinds to first_frame and calls the sound start hook even when the element is already on.
void element_turn_on(ElementRecord& e) {
  e.flags |= flag::kOn;
  e.current_frame = e.first_frame;
  if (auto start = subsystem_hooks().element_sound_start) start(e);
}

// --- components ---------------------------------------------------------------

#define VEXOR_COMPONENT_CHANGES(name, field_index)                                           \
  VEXOR_BUILTIN(builtin_##name##_add) { field_add(a1, field_index, a2); return 0; }        \
  VEXOR_BUILTIN(builtin_##name##_set) { field_write(a1, field_index, a2); return 0; }

// Reads go through position_read, so cloned-model references work. The add, set and copy variants
// below reach only element records.
VEXOR_BUILTIN(builtin_position_x) { return position_read(a1, 0); }
VEXOR_BUILTIN(builtin_position_y) { return position_read(a1, 1); }
VEXOR_BUILTIN(builtin_position_z) { return position_read(a1, 2); }
// Each expansion defines the _add and _set handlers for one component.
VEXOR_COMPONENT_CHANGES(position_x, field::kPositionX)
VEXOR_COMPONENT_CHANGES(position_y, field::kPositionX + 1)
VEXOR_COMPONENT_CHANGES(position_z, field::kPositionX + 2)
VEXOR_BUILTIN(builtin_position_copy) { triple_copy(a1, a2, field::kPositionX); return 0; }

VEXOR_BUILTIN(builtin_random_position_xz) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // No swapping of the bounds: x1 >= x2 gives x1 without a draw.
  e->position_x = random_in_range(a2, a3);
  // z is drawn separately from a4..a5, under the same bound rule as x.
  e->position_z = random_in_range(a4, a5);
  return 0;
}

// Only the reads fold the angle into 0..184319; a missing element gives 0 without wrapping.
VEXOR_BUILTIN(builtin_rotation_x) { return element_arg(a1) ? wrap_angle(field_read(a1, field::kRotationX)) : 0; }
VEXOR_BUILTIN(builtin_rotation_y) { return element_arg(a1) ? wrap_angle(field_read(a1, field::kRotationX + 1)) : 0; }
VEXOR_BUILTIN(builtin_rotation_z) { return element_arg(a1) ? wrap_angle(field_read(a1, field::kRotationX + 2)) : 0; }
// Add and set store the raw, unwrapped angle.
VEXOR_COMPONENT_CHANGES(rotation_x, field::kRotationX)
VEXOR_COMPONENT_CHANGES(rotation_y, field::kRotationX + 1)
VEXOR_COMPONENT_CHANGES(rotation_z, field::kRotationX + 2)

VEXOR_BUILTIN(builtin_rotation_copy) {
  ElementRecord* from = element_arg(a1);
  ElementRecord* to = element_arg(a2);
  if (!from || !to) return 0;
  // While the source's offset flag is set, the offset is folded into the copy and the target's
  // flag is left alone. For example, rotation 1000 with offset 500 copies as 1500.
  bool offset = (from->flags & flag::kRotationOffset) != 0;
  for (int i = 0; i < 3; ++i) {
    int32_t extra = offset ? from->ints()[field::kRotationOffsetX + i] : 0;
    to->ints()[field::kRotationX + i] = add32(from->ints()[field::kRotationX + i], extra);
  }
  return 0;
}

// Velocity and spin are read raw, with no wrapping.
VEXOR_BUILTIN(builtin_velocity_x) { return field_read(a1, field::kVelocityX); }
VEXOR_BUILTIN(builtin_velocity_y) { return field_read(a1, field::kVelocityX + 1); }
VEXOR_BUILTIN(builtin_velocity_z) { return field_read(a1, field::kVelocityX + 2); }
VEXOR_COMPONENT_CHANGES(velocity_x, field::kVelocityX)
VEXOR_COMPONENT_CHANGES(velocity_y, field::kVelocityX + 1)
VEXOR_COMPONENT_CHANGES(velocity_z, field::kVelocityX + 2)
VEXOR_BUILTIN(builtin_velocity_copy) { triple_copy(a1, a2, field::kVelocityX); return 0; }

VEXOR_BUILTIN(builtin_spin_x) { return field_read(a1, field::kSpinX); }
VEXOR_BUILTIN(builtin_spin_y) { return field_read(a1, field::kSpinX + 1); }
VEXOR_BUILTIN(builtin_spin_z) { return field_read(a1, field::kSpinX + 2); }
VEXOR_COMPONENT_CHANGES(spin_x, field::kSpinX)
VEXOR_COMPONENT_CHANGES(spin_y, field::kSpinX + 1)
VEXOR_COMPONENT_CHANGES(spin_z, field::kSpinX + 2)
VEXOR_BUILTIN(builtin_spin_copy) { triple_copy(a1, a2, field::kSpinX); return 0; }

#undef VEXOR_COMPONENT_CHANGES

// --- activity and visibility ----------------------------------------------------

VEXOR_BUILTIN(builtin_on) {
  if (ElementRecord* e = element_arg(a1)) element_turn_on(*e);
  return 0;
}

VEXOR_BUILTIN(builtin_off) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // The stop hook runs only while the sound-mode flag is clear. The on bit is cleared in either
  // case.
  if (!(e->flags & flag::kSoundMode))
    if (auto stop = subsystem_hooks().element_sound_stop) stop(*e);
  e->flags &= ~flag::kOn;
  return 0;
}

VEXOR_BUILTIN(builtin_show) {
  // Show and hide drive the render option of a cloned model.
  visibility_switch(a1, flag::kVisible, true, subsystem_hooks().cloned_model_render_enable, true);
  return 0;
}
VEXOR_BUILTIN(builtin_hide) {
  visibility_switch(a1, flag::kVisible, false, subsystem_hooks().cloned_model_render_enable, false);
  return 0;
}
VEXOR_BUILTIN(builtin_enable) {
  // Enabling clears kDisabled but turns the pick option on; disabling does the opposite.
  visibility_switch(a1, flag::kDisabled, false, subsystem_hooks().cloned_model_pick_enable, true);
  return 0;
}
VEXOR_BUILTIN(builtin_disable) {
  visibility_switch(a1, flag::kDisabled, true, subsystem_hooks().cloned_model_pick_enable, false);
  return 0;
}

// Gives the masked bit itself, not 1, so callers should test for nonzero.
VEXOR_BUILTIN(builtin_status) { return field_read(a1, field::kFlags) & flag::kOn; }

VEXOR_BUILTIN(builtin_type) {
  ElementRecord* e = element_arg(a1);
  // -1 marks either no element or a current frame that is not a valid object reference.
  if (!e || !valid_object_ref(e->current_frame)) return -1;
  return kind_type_number(arena_pointer<ObjectRecord>(e->current_frame)->kind_tag);
}

// --- counters, identity, bits and timer -----------------------------------------

VEXOR_BUILTIN(builtin_credits) { return field_read(a1, field::kCredits); }
// Credits wrap in 32 bits like every other add.
VEXOR_BUILTIN(builtin_credits_add) { field_add(a1, field::kCredits, a2); return 0; }
VEXOR_BUILTIN(builtin_credits_set) { field_write(a1, field::kCredits, a2); return 0; }

VEXOR_BUILTIN(builtin_element_id) { return field_read(a1, field::kElementId); }
VEXOR_BUILTIN(builtin_element_id_set) { field_write(a1, field::kElementId, a2); return 0; }

// Gives flags & a2, so several bits can be tested at once.
VEXOR_BUILTIN(builtin_state) { return field_read(a1, field::kFlags) & a2; }
VEXOR_BUILTIN(builtin_state_set) {
  if (ElementRecord* e = element_arg(a1)) e->flags |= a2;
  return 0;
}
VEXOR_BUILTIN(builtin_state_reset) {
  // a2 ^ 0x0FFFFFFF inverts the mask's low 28 bits and keeps its top 4. For example, a2 = 4 gives
  // 0x0FFFFFFB, which clears bit 2 and all of bits 28..31.
  if (ElementRecord* e = element_arg(a1)) e->flags &= a2 ^ kResetXor;
  return 0;
}

VEXOR_BUILTIN(builtin_signal) { return field_read(a1, field::kSignals) & a2; }
VEXOR_BUILTIN(builtin_signal_set) {
  if (ElementRecord* e = element_arg(a1)) e->signals |= a2;
  return 0;
}
VEXOR_BUILTIN(builtin_signal_reset) {
  // Signals use the same reset mask rule as state flags.
  if (ElementRecord* e = element_arg(a1)) e->signals &= a2 ^ kResetXor;
  return 0;
}

VEXOR_BUILTIN(builtin_timer) { return field_read(a1, field::kTimer); }
VEXOR_BUILTIN(builtin_timer_set) { field_write(a1, field::kTimer, a2); return 0; }

// --- storage --------------------------------------------------------------------

VEXOR_BUILTIN(builtin_local) {
  // Index handling is left to local_get and register_get.
  ElementRecord* e = element_arg(a1);
  return e ? local_get(*e, a2) : 0;
}
VEXOR_BUILTIN(builtin_local_set) {
  if (ElementRecord* e = element_arg(a1)) local_set(*e, a2, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_register) {
  ElementRecord* e = element_arg(a1);
  return e ? register_get(*e, a2) : 0;
}
VEXOR_BUILTIN(builtin_register_set) {
  if (ElementRecord* e = element_arg(a1)) register_set(*e, a2, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_pocket) {
  ElementRecord* e = element_arg(a1);
  // A missing element and an out-of-range index both end as a 0 result.
  uint8_t* byte = e ? pocket_byte(*e, a2) : nullptr;
  return byte ? *byte : 0;
}
VEXOR_BUILTIN(builtin_pocket_add) {
  ElementRecord* e = element_arg(a1);
  // The sum is truncated to a byte: 255 plus 1 stores 0, and a negative a3 subtracts modulo 256.
  if (uint8_t* byte = e ? pocket_byte(*e, a2) : nullptr) *byte = static_cast<uint8_t>(*byte + a3);
  return 0;
}
VEXOR_BUILTIN(builtin_pocket_set) {
  ElementRecord* e = element_arg(a1);
  // Only the low byte is stored, so 300 stores 44.
  if (uint8_t* byte = e ? pocket_byte(*e, a2) : nullptr) *byte = static_cast<uint8_t>(a3 & 255);
  return 0;
}

// Global cells are numbered modulo 2048.
VEXOR_BUILTIN(builtin_global) { return arena().globals[a1 & (kGlobalCount - 1)]; }
// Masking also wraps negative indices, so -1 names cell 2047. Unlike set, add sends nothing to the
// network hook.
VEXOR_BUILTIN(builtin_global_add) {
  int32_t& cell = arena().globals[a1 & (kGlobalCount - 1)];
  cell = add32(cell, a2);
  return 0;
}
VEXOR_BUILTIN(builtin_global_set) {
  int32_t n = a1 & (kGlobalCount - 1);
  arena().globals[n] = a2;
  // Only set is forwarded, with the masked index and the new value.
  if (auto send = subsystem_hooks().global_set_network) send(n, a2);
  return 0;
}

// --- radii ----------------------------------------------------------------------

// Thousandths to position units: shifted left by 9, wrapping in 32 bits.
VEXOR_BUILTIN(builtin_radius) {
  // The shift is done unsigned, so a large or negative radius wraps instead of overflowing. For
  // example, 1000 becomes 512000.
  return static_cast<int32_t>(static_cast<uint32_t>(field_read(a1, field::kRadius)) << 9);
}
VEXOR_BUILTIN(builtin_radius_max) {
  return static_cast<int32_t>(static_cast<uint32_t>(field_read(a1, field::kRadiusMax)) << 9);
}

}  // namespace vexor
