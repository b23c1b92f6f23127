/*
 * Binds the sound built-ins to the sound module. Each built-in resolves its first argument to an
 * element, does nothing and gives 0 when that fails, and otherwise hands the element to the
 * matching sound_* call. A static initialiser also fills the subsystem hooks, so callers of
 * subsystem_hooks() reach the same play, stop, mute and restore calls.
 */
#include "present/sound_builtins.h"

#include "builtins/builtin_args.h"
#include "builtins/subsystem_hooks.h"
#include "present/sound.h"

namespace vexor {

namespace {

// `on` starts an element's sound as play_sound does; `off` stops it.
[[maybe_unused]] const bool kHooksInstalled = [] {
  // Runs once during static initialisation; the returned flag only gives the lambda something to
  // initialise.
  SubsystemHooks& hooks = subsystem_hooks();
  hooks.element_sound_start = sound_play;
  hooks.element_sound_stop = sound_stop;
  hooks.sound_mute = sound_mute;
  hooks.sound_restore = sound_restore;
  return true;
}();

// A brain's truth value has all bits set, so sound_status gives -1 while the sound plays.
constexpr int32_t kTrue = -1;

}  // namespace

VEXOR_BUILTIN(builtin_play_sound) {
  if (ElementRecord* e = element_arg(a1)) sound_play(*e);
  return 0;
}

VEXOR_BUILTIN(builtin_stop_sound) {
  ElementRecord* e = element_arg(a1);
  // An element that is off is left alone, even if its voice is still sounding.
  if (e && is_on(*e)) sound_stop(*e);
  return 0;
}

VEXOR_BUILTIN(builtin_sound_status) {
  const ElementRecord* e = element_arg(a1);
  return e && sound_playing(*e) ? kTrue : 0;
}

VEXOR_BUILTIN(builtin_sound_mode_set) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // Only bit 0 of the mode is used; it sets or clears kSoundMode, and the other bits of a2 are
  // ignored.
  e->flags = (a2 & 1) ? (e->flags | flag::kSoundMode) : (e->flags & ~flag::kSoundMode);
  return 0;
}

VEXOR_BUILTIN(builtin_sound_rate_set) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // The stored rate is applied at once. For example, 8192 gives twice the base rate, clamped to
  // 100..100000 Hz.
  e->sound_rate = a2;
  sound_apply_rate(*e);
  return 0;
}

VEXOR_BUILTIN(builtin_hearer) {
  if (const ElementRecord* e = element_arg(a1)) sound_set_hearer(*e);
  return 0;
}

VEXOR_BUILTIN(builtin_stop_sound_system) {
  sound_stop_system();
  return 0;
}

VEXOR_BUILTIN(builtin_restart_sound_system) {
  sound_restart_system();
  return 0;
}

}  // namespace vexor
