#include "builtins/engine_table.h"

#include "builtins/collision_builtins.h"
#include "builtins/data_builtins.h"
#include "builtins/dialog_builtins.h"
#include "builtins/element_animation.h"
#include "builtins/element_flow.h"
#include "builtins/element_search.h"
#include "builtins/element_state.h"
#include "builtins/ground_family.h"
#include "builtins/input_builtins.h"
#include "builtins/math_builtins.h"
#include "builtins/math_time.h"
#include "builtins/motion_builtins.h"
#include "builtins/network_builtins.h"
#include "builtins/poly_collision_builtins.h"
#include "builtins/race_builtins.h"
#include "builtins/run_builtins.h"
#include "builtins/settings_builtins.h"
#include "builtins/track_builtins.h"
#include "present/colour_builtins.h"
#include "present/display_settings_builtins.h"
#include "present/media_builtins.h"
#include "present/mesh_builtins.h"
#include "present/model_builtins.h"
#include "present/part_builtins.h"
#include "present/picking.h"
#include "present/render_builtins.h"
#include "present/shadow_builtins.h"
#include "present/sound_builtins.h"
#include "present/spline_builtins.h"
#include "present/sprite_builtins.h"
#include "present/x_object_builtins.h"

namespace vexor {

VEXOR_BUILTIN(builtin_unbuilt) { return 0; }

namespace {

// The handlers the compiler may compute in line, and how.
constexpr BuiltinInline inline_form(BuiltinHandler h) {
  if (h == builtin_abs) return BuiltinInline::kAbs;
  if (h == builtin_between) return BuiltinInline::kBetween;
  if (h == builtin_limit) return BuiltinInline::kLimit;
  if (h == builtin_wrap) return BuiltinInline::kWrap;
  if (h == builtin_divide) return BuiltinInline::kDivide;
  if (h == builtin_multiply) return BuiltinInline::kMultiply;
  if (h == builtin_sum) return BuiltinInline::kSum;
  if (h == builtin_subtract) return BuiltinInline::kSubtract;
  if (h == builtin_factor_512) return BuiltinInline::kFactor512;
  return BuiltinInline::kNone;
}

constexpr BuiltinRow kEngineTable[] = {
#define VEXOR_BUILTIN_ROW(name, args, r, f, handler) {name, args, r, f, handler, inline_form(handler)},
#include "builtins/builtin_table.def"
#undef VEXOR_BUILTIN_ROW
};
static_assert(std::size(kEngineTable) == kBuiltinCount);

}  // namespace

std::span<const BuiltinRow> engine_builtin_table() { return kEngineTable; }

}  // namespace vexor
