/*
 * Reads the triangles of a visual part's 3D Studio model. read_one loads and checks one file, and
 * read_part_model tries the part's own path, then the default model, before giving up with an
 * empty list.
 */
#include "present/part_models.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/engine_state.h"
#include "platform/fs/fs.h"
#include "world/asset_loaders.h"

namespace vexor {

namespace {

// The model's triangles, or nothing when the file is not a usable model.
std::optional<Triangles> read_one(std::string_view path) {
  const std::string read = aspect_read_path(fs::resolve(path));
  const Model3ds model = read_3ds_file(read);
  // In a stand-alone game the file at the read path is removed before its status is checked, so it
  // is removed even when the model is rejected.
  if (engine().stand_alone) fs::remove_file(read);
  if (model.status != Read3dsStatus::kOk) return std::nullopt;
  Triangles triangles = model_triangles(model);
  if (!finite_triangles(triangles)) return std::nullopt;
  return triangles;
}

}  // namespace

bool finite_triangles(const Triangles& triangles) {
  return std::all_of(triangles.begin(), triangles.end(), [](const Triangle3ds& t) {
    return std::all_of(t.begin(), t.end(), [](float c) { return std::isfinite(c); });
  });
}

Triangles read_part_model(std::string_view path) {
  if (std::optional<Triangles> t = read_one(path)) return std::move(*t);
  if (std::optional<Triangles> t = read_one(working_path(kDefaultModel3ds))) return std::move(*t);
  return {};
}

}  // namespace vexor
