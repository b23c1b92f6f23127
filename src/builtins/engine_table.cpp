/*
 * Builds the built-in table at compile time by expanding each row of builtin_table.def into a
 * BuiltinRow, with the inline form of handlers the compiler may compute itself. Every family
 * header is included so that each handler the .def names is declared at the expansion. A
 * static_assert keeps the row count equal to kBuiltinCount. engine_builtin_table hands the
 * constant array out as a span.
 */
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

// The handlers the compiler may compute in line, and how. Chosen by
// specialising on the handler itself: comparing two functions' addresses is
// not a constant expression in sanitised builds.
template <BuiltinHandler>
constexpr BuiltinInline kInlineForm = BuiltinInline::kNone;
// Each specialisation marks one arithmetic handler; any handler without one keeps kNone.
template <> constexpr BuiltinInline kInlineForm<builtin_abs> = BuiltinInline::kAbs;
template <> constexpr BuiltinInline kInlineForm<builtin_between> = BuiltinInline::kBetween;
template <> constexpr BuiltinInline kInlineForm<builtin_limit> = BuiltinInline::kLimit;
template <> constexpr BuiltinInline kInlineForm<builtin_wrap> = BuiltinInline::kWrap;
template <> constexpr BuiltinInline kInlineForm<builtin_divide> = BuiltinInline::kDivide;
template <> constexpr BuiltinInline kInlineForm<builtin_multiply> = BuiltinInline::kMultiply;
template <> constexpr BuiltinInline kInlineForm<builtin_sum> = BuiltinInline::kSum;
template <> constexpr BuiltinInline kInlineForm<builtin_subtract> = BuiltinInline::kSubtract;
template <> constexpr BuiltinInline kInlineForm<builtin_factor_512> = BuiltinInline::kFactor512;

// The row macro exists only around the include, so the .def expands to one initializer per row in
// file order. The first four columns are copied unchanged.
constexpr BuiltinRow kEngineTable[] = {
#define VEXOR_BUILTIN_ROW(name, args, r, f, handler) {name, args, r, f, handler, kInlineForm<handler>},
#include "builtins/builtin_table.def"
#undef VEXOR_BUILTIN_ROW
};
// Adding or removing a .def row without changing kBuiltinCount fails the build here.
static_assert(std::size(kEngineTable) == kBuiltinCount);

}  // namespace

// The span refers to the static array, so it stays valid for the whole program.
std::span<const BuiltinRow> engine_builtin_table() { return kEngineTable; }

}  // namespace vexor
