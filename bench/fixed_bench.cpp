// Per-frame motion primitives: table rotation of a vector and the heading of
// a direction, on the generated tables.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "fixed/lookup_tables.h"
#include "fixed/trig.h"

namespace {

void load_kit() {
  static bool loaded = vexor::load_lookup_tables(std::string(VEXOR_KIT_DIR) + "/data/");
  (void)loaded;
}

void BM_TableRotation(benchmark::State& state) {
  load_kit();
  int32_t heading = 12345;
  for (auto _ : state) {
    int32_t x = 512000;
    int32_t z = -256000;
    vexor::rotate_pair(x, z, heading);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(z);
    heading += 7919;  // walks every step of the table over a run
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableRotation);

void BM_DirectionAngle(benchmark::State& state) {
  load_kit();
  uint32_t seed = 1;
  for (auto _ : state) {
    seed = seed * 1664525u + 1013904223u;
    int32_t x = static_cast<int32_t>(seed >> 12) - (1 << 19);
    int32_t z = static_cast<int32_t>(seed & 0xfffff) - (1 << 19);
    benchmark::DoNotOptimize(vexor::direction_angle(x, z, 10));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectionAngle);

}  // namespace
