// Math and time built-ins: integer helpers (absolute value, clamping, range
// tests, wrapping, checked division), distances and the horizontal heading
// between two elements, the step pulse `every_tics`, the local date and time,
// and the debug value.
#pragma once

#include "core/builtin_abi.h"
#include "core/element_record.h"

namespace vexor {

// Distance of two elements in position units, a multiple of 512: per axis
// the 32-bit difference shifted right by 9, the root of the sum of squares
// rounded to the nearest integer (ties to even), shifted back left by 9.
// `with_y` false measures x and z only.
int32_t element_distance(const ElementRecord& a, const ElementRecord& b, bool with_y);

// The local date and time as the system gives it: a two-digit year.
struct LocalDateTime {
  int year2 = 0;  // 0..99
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
using DateTimeSource = LocalDateTime (*)();
// Replaces the system clock as the source of the date built-ins; null
// restores it. For tests.
void date_time_source_set(DateTimeSource source);
// Two-digit years below 50 are this century, the rest the last.
int32_t full_year(int year2);

VEXOR_BUILTIN(builtin_abs);             // v → |v|; -2147483648 stays
VEXOR_BUILTIN(builtin_between);         // v, lo, hi → -1 when lo <= v <= hi, else 0
VEXOR_BUILTIN(builtin_limit);           // v, lo, hi → lo below lo, hi from hi up
VEXOR_BUILTIN(builtin_wrap);            // v, lo, hi → v wrapped into lo..hi
VEXOR_BUILTIN(builtin_divide);          // a, b → a / b toward zero; 2147483647 for b = 0
VEXOR_BUILTIN(builtin_multiply);        // low 32 bits of a × b
VEXOR_BUILTIN(builtin_sum);
VEXOR_BUILTIN(builtin_subtract);
VEXOR_BUILTIN(builtin_dimension_abs);   // e, k → |integer 14 + k| << 9
VEXOR_BUILTIN(builtin_distance);        // a, b → 3D distance
VEXOR_BUILTIN(builtin_distance_xz);     // a, b → horizontal distance
VEXOR_BUILTIN(builtin_direction_xz);    // a, b → heading from a toward b
VEXOR_BUILTIN(builtin_every_tics);      // p, m → -1 on every p-th of the first m steps
VEXOR_BUILTIN(builtin_year);
VEXOR_BUILTIN(builtin_month);
VEXOR_BUILTIN(builtin_day);
VEXOR_BUILTIN(builtin_hour);
VEXOR_BUILTIN(builtin_minute);
VEXOR_BUILTIN(builtin_second);
VEXOR_BUILTIN(builtin_debug);           // v: shown on every later rendered frame

}  // namespace vexor
