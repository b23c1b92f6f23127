#include "builtins/element_search.h"

#include <algorithm>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/element_state.h"
#include "builtins/math_time.h"
#include "builtins/runtime_error.h"
#include "fixed/random.h"
#include "core/arena.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor {

namespace {

int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

bool matches(const ElementRecord& e, int32_t mask) { return (e.element_id & mask) != 0; }

}  // namespace

bool counts_in_find_mode(const ElementRecord& e, int32_t mode) {
  switch (mode < 0 ? -static_cast<int64_t>(mode) : mode) {
    case 1: return true;
    case 2: return !is_on(e);
    case 3: return is_on(e);
    default: return false;
  }
}

VEXOR_BUILTIN(builtin_element) {
  std::string name;
  if (!text_argument(a1, &name)) return 0;
  const ProjectTable& p = project();
  for (int i = 0, last = std::min(p.last, kMaxElements - 1); i <= last; ++i)
    if (line_field(p.lines[i], 1) == name) return element_ref(i);
  runtime_error_box("ELEMENT() instruction error! Could not find '" + name + "' element");
  return -1;
}

int32_t find_element(int32_t start, int32_t mask, int32_t count, int32_t mode, std::optional<int32_t> machine) {
  if (!element_arg(start)) return 0;
  const int from = element_index(start);
  const int last = last_element_index();
  // The search ends on reaching the project's last element (forward) or
  // element 0 (backward); neither end is examined.
  const int step = mode >= 0 ? 1 : -1;
  for (int i = from + step; mode >= 0 ? i < last : i > 0; i += step) {
    const ElementRecord& e = arena().elements[i];
    if (!matches(e, mask) || !counts_in_find_mode(e, mode)) continue;
    if (machine && e.machine_number != *machine) continue;
    if (--count == 0) return element_ref(i);
  }
  return 0;
}

VEXOR_BUILTIN(builtin_element_find) {
  const int32_t count = a3;
  if (count <= 0) return a1;
  return find_element(a1, a2, count, a4, std::nullopt);
}

VEXOR_BUILTIN(builtin_element_index) {
  if (!element_arg(a1)) return 0;
  return wrap32(int64_t{a1} + int64_t{kElementRecordBytes} * a2);
}

VEXOR_BUILTIN(builtin_first_element) { return element_ref(0); }
VEXOR_BUILTIN(builtin_last_element) { return element_ref(last_element_index()); }

VEXOR_BUILTIN(builtin_nearest_element) {
  ElementRecord* from = element_arg(a1);
  if (!from) return 0;
  int32_t best = 0;
  int32_t best_distance = 0;
  for (int i = 0, last = last_element_index(); i <= last; ++i) {
    const ElementRecord& e = arena().elements[i];
    if (&e == from || !is_on(e) || !matches(e, a2)) continue;
    // Compared unsigned: a distance past 2^31 position units wraps to a
    // negative 32-bit value but is still far.
    int32_t d = element_distance(*from, e, true);
    if (best == 0 || static_cast<uint32_t>(d) < static_cast<uint32_t>(best_distance)) {
      best = element_ref(i);
      best_distance = d;
    }
  }
  return best;
}

VEXOR_BUILTIN(builtin_random_element) {
  ElementRecord* from = element_arg(a1);
  if (!from) return 0;
  const int last = last_element_index();
  auto candidate = [&](int i) {
    const ElementRecord& e = arena().elements[i];
    return &e != from && is_on(e) && matches(e, kRandomElementMask);
  };
  int32_t m = 0;
  for (int i = 0; i <= last; ++i) m += candidate(i);
  if (m == 0) return 0;
  int32_t k = random_in_range(1, m);
  for (int i = 0; i <= last; ++i)
    if (candidate(i) && --k == 0) return element_ref(i);
  return 0;
}

VEXOR_BUILTIN(builtin_on_list) {
  const int32_t first = a1, count = a2, step = a3;
  if (!element_arg(first)) return 0;
  // Counts and steps are in elements; the tests are those of 32-bit values.
  const int32_t step_bytes = wrap32(int64_t{step} * kElementRecordBytes);
  const int32_t reach = wrap32(int64_t{count} * step - 1);
  if (step_bytes <= 0 || reach < 0) return first;
  const int from = element_index(first);
  const int64_t end = std::min<int64_t>(int64_t{from} + reach, last_element_index());
  // The walk moves by the 32-bit stride: a step whose byte stride wraps to a
  // small positive value walks that many elements, never backward.
  const int64_t stride = step_bytes / kElementRecordBytes;
  for (int64_t i = from; i <= end; i += stride) {
    ElementRecord& e = arena().elements[i];
    if (!is_on(e)) {
      element_turn_on(e);
      return element_ref(static_cast<int>(i));
    }
  }
  return 0;
}

VEXOR_BUILTIN(builtin_on_range) {
  // Unsigned division: a range that ends before it starts covers every
  // element up to the last.
  const uint32_t count = (static_cast<uint32_t>(a2) - static_cast<uint32_t>(a1)) / kElementRecordBytes;
  return builtin_on_list(a1, static_cast<int32_t>(count), 1, 0, 0, self);
}

}  // namespace vexor
