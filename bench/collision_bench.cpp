// One collision pass over 255 elements with kMaxCollisionPairs enabled pairs:
// elements scattered in a cube of 20 world units, half of them with box
// collisions, so the pass meets every outcome (axis, distance, footprint).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fixed/lookup_tables.h"
#include "core/arena.h"
#include "sim/collision_pass.h"
#include "world/collision_pairs.h"

namespace {

constexpr int kElements = 255;

// Rebuilds the same scene on every call: the fixed seed of 7 gives identical positions, boxes and
// pair map each time, and the lookup tables load only on the first call.
void set_up_scene() {
  static bool loaded = vexor::load_lookup_tables(std::string(VEXOR_KIT_DIR) + "/data/");
  (void)loaded;
  vexor::Arena& a = vexor::arena();
  uint32_t seed = 7;
  auto next = [&seed](int32_t range) {
    seed = seed * 1664525u + 1013904223u;
    // Returns a value in [0, range) from the high bits of the linear congruential seed.
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int i = 0; i < kElements; ++i) {
    vexor::ElementRecord& e = a.elements[i];
    std::memset(&e, 0, sizeof e);
    e.flags = vexor::flag::kCollidesMask | (i % 2 ? vexor::flag::kBoxCollisions : 0);
    // The shift stays below 31, so every id is a positive single bit.
    e.element_id = 1 << (i % 31);
    e.position_x = next(20000) * 512;
    e.position_y = next(2000) * 512;
    e.position_z = next(20000) * 512;
    e.rotation_y = next(184320);
    const int32_t half = 300 + next(900);
    const int32_t box[6] = {half, half / 2, half / 3, -half, -half / 2, -half / 3};
    std::memcpy(e.area, box, sizeof box);
    vexor::element_radii(e);
  }
  std::memset(a.collision_map, 0, vexor::kCollisionMapBytes);
  // Enables pairs row by row, every fourth column above the diagonal, so row 0 takes columns 1, 5,
  // …, 253 (64 pairs); map values run 1 to 11 and are never 0.
  int enabled = 0;
  for (int r = 0; r < kElements - 1 && enabled < vexor::kMaxCollisionPairs; ++r)
    for (int c = r + 1; c < kElements && enabled < vexor::kMaxCollisionPairs; c += 4, ++enabled)
      a.collision_map[r * 256 + c] = static_cast<uint8_t>(1 + enabled % 11);
  vexor::collision_pairs_build(kElements - 1);
}

void BM_CollisionPass(benchmark::State& state) {
  set_up_scene();
  // The items figure below assumes the list is full, so a smaller scene is refused.
  if (vexor::collision_pairs().count != vexor::kMaxCollisionPairs) {
    state.SkipWithError("the scene does not enable every pair the list holds");
    return;
  }
  for (auto _ : state) {
    vexor::collision_pass();
    benchmark::DoNotOptimize(vexor::arena().elements[0].collision_bits);
  }
  // Counts pairs whose result from the last timed pass is nonzero.
  int colliding = 0;
  for (int i = 0; i < vexor::collision_pairs().count; ++i) colliding += vexor::collision_pairs().entries[i].frame_result != 0;
  state.counters["colliding_pairs"] = colliding;
  state.SetItemsProcessed(state.iterations() * vexor::kMaxCollisionPairs);
}
BENCHMARK(BM_CollisionPass);

}  // namespace
