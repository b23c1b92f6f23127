// Collision map files: the channel map with the scene settings kept in it,
// and the pair list built from it.
#include <cstring>

#include "fuzz_support.h"
#include "core/arena.h"
#include "world/collision_pairs.h"
#include "world/project.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A file of any other size than the map's is refused and changes nothing:
  // start each input from the same map.
  std::memset(arena().collision_map, 0, kCollisionMapBytes);
  std::string path = fuzz::write_input("p.col", data, size);
  fuzz::check(collision_map_read(path) == (size == kCollisionMapBytes), "a map file is read exactly when it has the map's size");
  int pairs = collision_pairs_build(kMaxElements - 1);
  const CollisionPairList& list = collision_pairs();
  fuzz::check(pairs == list.count && pairs >= 0 && pairs <= kMaxCollisionPairs, "the pair list keeps to its room");
  fuzz::check(list.entries[static_cast<size_t>(pairs)].column_element == kPairListEnd, "the list ends with its end entry");
  return 0;
}
