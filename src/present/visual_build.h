// Geometry of the project's visual objects: frames and meshes for visuals
// (".v3d"), flat shapes (".b3d") and X models (".x3d"), placed in
// scene().objects[k].frame (and flat_texture, animation, master).
#pragma once

namespace vexor {

// Called by the scene build after the hood and before lights and cameras.
void build_visual_objects();

}  // namespace vexor
