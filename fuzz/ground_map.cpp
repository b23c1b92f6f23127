// Ground map files (".m3d") as a BOUNDARY element loads them, and the height
// and volume queries that follow the offsets stored in them.
#include <algorithm>

#include "fuzz_support.h"
#include "core/arena.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/ground_query.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

namespace {

// Position units of a coordinate in thousandths, kept to 32 bits.
int32_t position(int64_t thousandths) {
  return static_cast<int32_t>(std::clamp<int64_t>(thousandths * 512, INT32_MIN, INT32_MAX));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::write_input("g.m3d", data, size);
  aspect_heap_reset();
  ObjectRecord& o = arena().objects[0];
  o = ObjectRecord{};
  if (load_ground_map(path, o) != AspectResult::kOk) return 0;
  GroundMapView map = ground_map_of(o);
  fuzz::check(static_cast<bool>(map), "a loaded ground map can be queried");
  // An 11 x 11 lattice over the map's extent and a little beyond, at the
  // extreme heights and at zero, with small and huge radii and margins.
  const int64_t half = map.width / 2;
  for (int i = -5; i <= 5; ++i) {
    for (int k = -5; k <= 5; ++k) {
      int32_t x = position(half * i / 4), z = position(half * k / 4);
      for (int32_t y : {INT32_MIN, 0, INT32_MAX}) {
        ground_query(map, x, z, y, 500);
        ground_query(map, x, z, y, INT32_MAX);
        volume_inside(map, x, y, z, 1000, -1000);
        volume_inside(map, x, y, z, INT32_MAX, INT32_MIN);
      }
    }
  }
  return 0;
}
