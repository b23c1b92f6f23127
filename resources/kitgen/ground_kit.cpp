// grndmaps/default_.m3d: the ground map of grndmaps/default_.3ds, built by
// the engine's own builder and stamped with the source's checksum, so a
// working folder never rebuilds it.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kitgen.h"
#include "platform/formats/reader_3ds.h"
#include "world/ground_map.h"

namespace kitgen {

Bytes make_default_ground_map() {
  const Bytes source = make_ground_source();
  const vexor::Model3ds model = vexor::read_3ds(source);
  if (model.status != vexor::Read3dsStatus::kOk) {
    std::fprintf(stderr, "kitgen: the ground source model does not read back\n");
    std::exit(1);
  }
  std::vector<vexor::GroundFace> faces;
  for (const vexor::Triangle3ds& t : vexor::model_triangles(model)) {
    vexor::GroundFace f;
    // The corners are whole units, so thousandths are exact.
    for (int i = 0; i < 9; ++i) f[i] = static_cast<int32_t>(std::lround(t[i] * 1000.0f));
    faces.push_back(f);
  }
  return vexor::build_ground_map(faces, vexor::word_checksum(source));
}

}  // namespace kitgen
