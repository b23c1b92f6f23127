// The geometry of every 3D object of a loaded project: visuals built part by
// part from their visual files, X models, flat-shape decals.
//
// Objects are shared by aspect: when an element names the same visual file
// as an earlier one, each of its objects takes the earlier element's object
// at the same frame position as its master. Only masters build meshes; every
// object still gets a frame of its own, under the same root as its master's,
// holding the master's meshes, so changing a vertex of one changes all.
#pragma once

#include <vector>

namespace vexor {

struct VisualBuildOptions {
  // The virtual editor's view: X models keep no animation sets.
  bool editor = false;
};

// Builds every visual (".v3d"), X-model (".x3d") and flat-shape (".b3d")
// object of the loaded project into the scene, whose roots must exist.
// Empties the texture cache and the animation slots first. Sets the `area`
// of visual and X-model elements, so it runs before the areas are scaled
// and the radii derived from them.
void build_visual_objects(const VisualBuildOptions& options = {});

// What the build keeps outside the scene's per-object arrays (textures,
// animation sets); for the scene's tear-down.
void release_visual_objects();

// The master of every loaded object (its own index when it has none); the
// build stores these in the scene's per-object arrays.
std::vector<int> object_masters();

// Builds visual object `object` when it is its own master: every part of its
// frame, in the frames of the objects it is master of as well.
void build_visual(int object, const std::vector<int>& masters);

}  // namespace vexor
