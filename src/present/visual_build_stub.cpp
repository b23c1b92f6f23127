// Stand-in until the visual builder lands: a weak definition that builds
// nothing, so that the scene of a project without visual geometry can be
// drawn. Delete this file when present/visual_build.cpp arrives.
#include "present/visual_build.h"

namespace vexor {

__attribute__((weak)) void build_visual_objects() {}

}  // namespace vexor
