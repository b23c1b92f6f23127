// Ground-map queries per second on a map of 10,000 faces: a 71 x 71 grid of
// squares (two faces each) over 20 world units, rolling in both directions,
// queried at points spread over the whole map; and building such maps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "world/ground_map.h"
#include "world/ground_query.h"

namespace {

constexpr int kSquares = 71;                       // 71² × 2 = 10,082 faces
constexpr int kFaces = 10000;
constexpr int32_t kHalfWidth = 10000;              // thousandths
constexpr int32_t kStep = 2 * kHalfWidth / kSquares;
constexpr int kQueryPoints = 4096;

int32_t height(int32_t x, int32_t z) {
  return static_cast<int32_t>(400 * std::sin(x / 1500.0) + 300 * std::cos(z / 1100.0));
}

std::vector<uint8_t> rolling_map() {
  std::vector<vexor::GroundFace> faces;
  for (int j = 0; j < kSquares && static_cast<int>(faces.size()) < kFaces; ++j) {
    for (int i = 0; i < kSquares && static_cast<int>(faces.size()) < kFaces; ++i) {
      const int32_t x0 = -kHalfWidth + i * kStep, x1 = x0 + kStep;
      const int32_t z0 = -kHalfWidth + j * kStep, z1 = z0 + kStep;
      faces.push_back({x0, height(x0, z0), z0, x0, height(x0, z1), z1, x1, height(x1, z0), z0});
      faces.push_back({x1, height(x1, z1), z1, x1, height(x1, z0), z0, x0, height(x0, z1), z1});
    }
  }
  faces.resize(kFaces);
  return vexor::build_ground_map(faces, 0);
}

void BM_GroundQuery(benchmark::State& state) {
  static const std::vector<uint8_t> file = rolling_map();
  const vexor::GroundMapView map = vexor::ground_map_of_file(file);
  if (!map) {
    state.SkipWithError("the map could not be read");
    return;
  }
  // Points over the map in position units, from a fixed sequence.
  std::vector<int32_t> xs(kQueryPoints), zs(kQueryPoints);
  uint32_t seed = 11;
  for (int i = 0; i < kQueryPoints; ++i) {
    seed = seed * 1664525u + 1013904223u;
    xs[i] = (static_cast<int32_t>((seed >> 8) % (2 * kHalfWidth)) - kHalfWidth) * 512;
    seed = seed * 1664525u + 1013904223u;
    zs[i] = (static_cast<int32_t>((seed >> 8) % (2 * kHalfWidth)) - kHalfWidth) * 512;
  }
  int i = 0;
  int64_t found = 0;
  for (auto _ : state) {
    const vexor::GroundHit hit = vexor::ground_query(map, xs[i], zs[i], 0, 2000);
    benchmark::DoNotOptimize(hit.height);
    found += hit.has_face;
    i = (i + 1) % kQueryPoints;
  }
  state.counters["faces"] = kFaces;
  state.counters["with_face"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundQuery);

// Building the grid of the same 10,000-face map.
void BM_GroundMapBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rolling_map().size());
  state.counters["faces"] = kFaces;
}
BENCHMARK(BM_GroundMapBuild)->Unit(benchmark::kMillisecond);

// A small model of 2,000 faces, each half of a square over the whole extent:
// every cell would list 1,000 faces or more. The builder gives up at the
// size limit.
void BM_GroundMapBuildOversized(benchmark::State& state) {
  std::vector<vexor::GroundFace> faces;
  for (int i = 0; i < 1000; ++i) {
    faces.push_back({-1000, 0, -1000, -1000, 0, 1000, 1000, 0, -1000});
    faces.push_back({1000, 0, 1000, 1000, 0, -1000, -1000, 0, 1000});
  }
  size_t bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bytes = vexor::build_ground_map(faces, 0).size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GroundMapBuildOversized)->Unit(benchmark::kMillisecond);

}  // namespace
