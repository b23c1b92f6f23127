#include "builtins/motion_values.h"

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "builtins/math_builtins.h"
#include "core/run_state.h"

namespace vexor {

using namespace motion;

VEXOR_BUILTIN(builtin_local_axis) {
  ElementRecord* e = element_arg(a1);
  const int32_t axis = a2, component = a3;
  if (!e || axis < 0 || axis > 2 || component < 0 || component > 2) return 0;
  int32_t unit[3] = {0, 0, 0};
  unit[axis] = kLocalAxisLength;
  Vec3 world = orient({unit[0], unit[1], unit[2]}, *e);
  const int32_t out[3] = {world.x, world.y, world.z};
  return out[component];
}

VEXOR_BUILTIN(builtin_interpolate) {
  const int32_t x = a1, x1 = a2, x2 = a3, y1 = a4, y2 = a5;
  const int32_t run = sub32(x2, x1);
  if (run == 0) return 0;
  // Differences are 32-bit, so their product fits 64 bits; the quotient of
  // the one pair that does not fit (-2^63 / -1) cannot arise from them.
  return add32(y1, low32(int64_t{sub32(x, x1)} * sub32(y2, y1) / run));
}

VEXOR_BUILTIN(builtin_oscillate) {
  const int32_t step = low32(run_state().step_counter);
  const int32_t angle = add32(mul32(a2, step), a3);
  return mul32(a1, builtin_cos_512(angle, 0, 0, 0, 0, self)) >> 9;
}

}  // namespace vexor
