// X-file models: text, binary and compressed binary files holding frame
// hierarchies, meshes with normals, texture coordinates and materials, and
// animation sets. Every file is untrusted: a malformed file is refused as a
// whole with the reason, never partly built.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rm/animation.h"
#include "platform/rm/frame.h"
#include "platform/rm/mesh.h"
#include "platform/rm/texture.h"

namespace vexor::rm {

struct XLoadOptions {
  // Folders searched, in order, for texture files named by materials.
  std::vector<std::string> search_path;
  // Supplies the texture for a material's file name. `resolved` is the
  // existing file found on the search path, or empty when there is none.
  // The default loads BMP and PCX files; names it cannot load give no
  // texture. Called once per distinct name in a file.
  std::function<TexturePtr(std::string_view name, std::string_view resolved)> load_texture;
};

// One top-level object of a file, in file order.
using XObject = std::variant<FramePtr, MeshPtr, AnimationSetPtr>;

struct XModel {
  std::vector<XObject> objects;
  size_t frame_count = 0;  // every frame of every hierarchy
  size_t mesh_count = 0;   // every mesh, in frames or not
  float ticks_per_second = 0;  // 0 when the file gives none
  // Texture names that could not be found or loaded (the faces stay untextured).
  std::vector<std::string> missing_textures;
};

struct XLoadResult {
  bool ok = false;
  std::string error;  // why the file was refused
  XModel model;
};

XLoadResult load_x_file(std::string_view path, const XLoadOptions& options);
XLoadResult load_x_memory(std::span<const uint8_t> bytes, const XLoadOptions& options);

// The existing file `name` (with `\` separators allowed) names in the first
// search-path folder that holds it; when the name has folders that do not
// exist, its last component alone is tried. Empty when nothing matches.
std::string find_on_search_path(std::string_view name, const std::vector<std::string>& search_path);

}  // namespace vexor::rm
