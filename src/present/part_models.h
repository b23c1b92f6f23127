// The 3D Studio models of visual parts as triangle lists.
#pragma once

#include <string_view>

#include "present/visual_mesh.h"

namespace vexor {

// Read instead of a part's model that cannot be used, relative to the
// working folder.
inline constexpr std::string_view kDefaultModel3ds = "3dsfiles/default_.3ds";

// True when every coordinate is a finite number.
bool finite_triangles(const Triangles& triangles);

// The triangles of `path`, read through the package's temporary file in a
// stand-alone game. A file that is not an accepted model, or that holds a
// coordinate that is not a finite number, is replaced by the default model,
// once: empty when that cannot be used either.
Triangles read_part_model(std::string_view path);

}  // namespace vexor
