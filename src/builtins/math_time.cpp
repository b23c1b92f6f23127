/*
 * Implements the integer arithmetic, distance and heading, step-pulse, date, time and debug
 * built-ins. `wrap32`, `sub32` and `shl32` work in unsigned or 64-bit arithmetic, so overflow
 * wraps to 32 bits. Element built-ins resolve their handles with `element_arg` and return 0 when
 * any handle fails. The date built-ins ask `date_time` for a fresh reading on each call. That
 * reading comes from the source set by `date_time_source_set` or, when none is set, from the local
 * clock, so two calls may read different moments.
 */
#include "builtins/math_time.h"

#include <cmath>
#include <ctime>

#include "builtins/builtin_args.h"
#include "fixed/trig.h"
#include "core/engine_state.h"
#include "core/run_state.h"
#include "world/references.h"

namespace vexor {

namespace {

int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int32_t sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t shl32(int32_t v, int n) { return static_cast<int32_t>(static_cast<uint32_t>(v) << n); }

LocalDateTime system_date_time() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  // `localtime_r` is the POSIX variant that writes into the caller's `tm`.
  localtime_r(&now, &t);
  LocalDateTime d;
  // `tm_year` counts from 1900; the remainder by 100 is the two-digit year that `full_year`
  // expands again.
  d.year2 = t.tm_year % 100;
  // `tm_mon` runs from 0 to 11.
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = t.tm_sec;
  return d;
}

DateTimeSource g_date_time = nullptr;

LocalDateTime date_time() { return g_date_time ? g_date_time() : system_date_time(); }

}  // namespace

int32_t element_distance(const ElementRecord& a, const ElementRecord& b, bool with_y) {
  double sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == 1 && !with_y) continue;
    // Each difference, shifted by 9, is at most 2^22 in size. The sum of three squares stays below
    // 2^53, so the double holds it exactly.
    int32_t d = sub32(a.ints()[field::kPositionX + axis], b.ints()[field::kPositionX + axis]) >> 9;
    sum += static_cast<double>(d) * d;
  }
  // Default rounding mode: nearest, ties to even. The root stays below 2^23.
  int64_t root = static_cast<int64_t>(std::nearbyint(std::sqrt(sum)));
  // For example, differences of 1536 and 2048 give d = 3 and 4, and the root of 25 is 5, so the
  // result is 5 << 9 = 2560.
  return shl32(static_cast<int32_t>(root), 9);
}

void date_time_source_set(DateTimeSource source) { g_date_time = source; }

// The split is at 50: 49 maps into the 2000s and 50 into the 1900s.
int32_t full_year(int year2) { return year2 < 50 ? 2000 + year2 : 1900 + year2; }

// --- arithmetic and comparison ----------------------------------------------------

VEXOR_BUILTIN(builtin_abs) { return a1 < 0 ? wrap32(-int64_t{a1}) : a1; }

// Both ends are inclusive. When lo > hi the result is always 0.
VEXOR_BUILTIN(builtin_between) { return a2 <= a1 && a1 <= a3 ? -1 : 0; }

VEXOR_BUILTIN(builtin_limit) {
  // The lo test comes first, so an inverted range such as limit(5, 10, 3) returns 10.
  if (a1 < a2) return a2;
  if (a1 >= a3) return a3;
  return a1;
}

VEXOR_BUILTIN(builtin_wrap) {
  const int32_t v = a1, lo = a2, hi = a3;
  // An empty or one-value range returns hi.
  if (lo >= hi) return hi;
  if (lo <= v && v <= hi) return v;
  // 64-bit span: lo..hi may cover more than half the 32-bit range.
  const int64_t span = int64_t{hi} - lo + 1;
  // With lo = 0 and hi = 9 (span 10), v = 12 gives offset 2, and v = -1 gives -1 + 10 = 9.
  int64_t offset = (int64_t{v} - lo) % span;
  if (offset < 0) offset += span;
  return static_cast<int32_t>(lo + offset);
}

VEXOR_BUILTIN(builtin_divide) {
  // Division by zero returns INT32_MAX.
  if (a2 == 0) return INT32_MAX;
  // The one quotient that does not fit stays the most negative value, as
  // brain division gives.
  if (a2 == -1) return wrap32(-int64_t{a1});
  // C++ division truncates toward zero, so -7 / 2 is -3.
  return a1 / a2;
}

VEXOR_BUILTIN(builtin_multiply) { return wrap32(int64_t{a1} * a2); }
VEXOR_BUILTIN(builtin_sum) { return wrap32(int64_t{a1} + a2); }
VEXOR_BUILTIN(builtin_subtract) { return sub32(a1, a2); }

VEXOR_BUILTIN(builtin_dimension_abs) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // k 1..6 names the area; other k reach the record's other integers but
  // never leave it.
  int64_t n = int64_t{field::kArea} - 1 + a2;
  if (n < 0 || n >= kElementRecordInts) return 0;
  int32_t v = e->ints()[n];
  // `wrap32` leaves INT32_MIN unchanged, and `shl32` then drops the top 9 bits of large
  // magnitudes.
  return shl32(v < 0 ? wrap32(-int64_t{v}) : v, 9);
}

// --- distances and directions -------------------------------------------------------

VEXOR_BUILTIN(builtin_distance) {
  ElementRecord* a = element_arg(a1);
  ElementRecord* b = element_arg(a2);
  return a && b ? element_distance(*a, *b, true) : 0;
}

VEXOR_BUILTIN(builtin_distance_xz) {
  ElementRecord* a = element_arg(a1);
  ElementRecord* b = element_arg(a2);
  return a && b ? element_distance(*a, *b, false) : 0;
}

VEXOR_BUILTIN(builtin_direction_xz) {
  ElementRecord* a = element_arg(a1);
  ElementRecord* b = element_arg(a2);
  // An element measured against itself returns 0.
  if (!a || !b || a == b) return 0;
  // dz << 1 over dx >> 9 is the tangent at the table's scale of 1024.
  int32_t dx = sub32(b->position_x, a->position_x) >> 9;
  int32_t dz = shl32(sub32(b->position_z, a->position_z), 1);
  return direction_angle(dx, dz, 0);
}

// --- time -----------------------------------------------------------------------------

VEXOR_BUILTIN(builtin_every_tics) {
  // The step counter taken as a 32-bit unsigned value.
  uint32_t step = static_cast<uint32_t>(run_state().step_counter);
  // p - 1 is used as a bit mask. For p = 4 and m = 100, steps 0, 4, ..., 96 pulse, and no step
  // from 100 on does. p = 0 masks all bits, so only step 0 pulses.
  bool pulse = step < static_cast<uint32_t>(a2) && (step & (static_cast<uint32_t>(a1) - 1u)) == 0;
  return pulse ? -1 : 0;
}

VEXOR_BUILTIN(builtin_year) { return full_year(date_time().year2); }
VEXOR_BUILTIN(builtin_month) { return date_time().month; }
VEXOR_BUILTIN(builtin_day) { return date_time().day; }
VEXOR_BUILTIN(builtin_hour) { return date_time().hour; }
VEXOR_BUILTIN(builtin_minute) { return date_time().minute; }
VEXOR_BUILTIN(builtin_second) { return date_time().second; }

VEXOR_BUILTIN(builtin_debug) {
  EngineState& s = engine();
  // The value is stored and the flag set; nothing here clears the flag.
  s.debug_value = a1;
  s.debug_shown = true;
  return 0;
}

}  // namespace vexor
