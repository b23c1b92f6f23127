/*
 * Builds scene frames and meshes for the project's visuals, flat shapes and X models. The loader
 * hands out objects as contiguous per-element spans. object_masters maps each object to the object
 * at the same position in the first earlier element naming the same visual file, so repeated
 * visuals share one set of meshes. build_visual_objects drops old frames, records masters, and
 * then builds, in order, visuals (only for masters, attaching meshes to every object they show), X
 * models and flat shapes.
 */
#include "present/visual_build.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

#include "core/arena.h"
#include "platform/formats/visual_file.h"
#include "platform/fs/fs.h"
#include "present/flat_shapes.h"
#include "present/model_area.h"
#include "present/part_models.h"
#include "present/scene.h"
#include "present/texture_cache.h"
#include "present/visual_mesh.h"
#include "present/visual_part.h"
#include "present/x_models.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/project_loader.h"

namespace vexor {

namespace {

// Objects [first, end) of element i: the loader hands them out in element order.
struct Span {
  int first = 0, end = 0;
  // A span whose end is at or before its first object counts as empty.
  bool empty() const { return end <= first; }
};

Span objects_of(int element) {
  const LoaderState& ls = loader_state();
  const int first = ls.first_object[size_t(element)];
  // The last element's span runs to the total object count. The max stops a span from running
  // backwards when first_object decreases.
  const int end = element + 1 < ls.element_count ? ls.first_object[size_t(element) + 1] : ls.object_count;
  return {first, std::max(first, end)};
}

// The element owning `object`, -1 when none does.
int element_of(int object) {
  // Scans every element from the last down, so each call costs one pass over the elements.
  for (int i = loader_state().element_count - 1; i >= 0; --i) {
    const Span span = objects_of(i);
    if (object >= span.first && object < span.end) return i;
  }
  return -1;
}

// Field 2 of the element's project line holds its visual file path. Sharing needs the exact same
// string.
std::string aspect_path(int element) { return line_field(project().lines[size_t(element)], 2); }

bool visual_kind(int object) { return arena().objects[object].kind_tag == kind::kVisual; }

bool textured(TextureMode mode) { return mode >= TextureMode::kSixViews && mode <= TextureMode::kChrome; }

// The text of a visual file, or of the default visual when it is missing.
std::string visual_text(const std::string& path) {
  // When the default visual is missing too, the text is empty.
  if (std::optional<std::string> text = fs::read_text(fs::resolve(path))) return std::move(*text);
  return fs::read_text(fs::resolve(working_path(kDefaultVisual))).value_or(std::string());
}

bool built_here(int32_t kind_tag) {
  return kind_tag == kind::kVisual || kind_tag == kind::kModel || kind_tag == kind::kFlatShape;
}

// Takes away what an earlier build left for the object.
void clear_object(SceneObject& o) {
  if (o.frame && o.frame->parent()) o.frame->parent()->remove_child(o.frame);
  o.frame.reset();
  o.flat_texture.reset();
}

void make_frames(const std::vector<int>& objects, const rm::FramePtr& root) {
  for (int k : objects) scene().objects[size_t(k)].frame = rm::Frame::create(root);
}

}  // namespace

std::vector<int> object_masters() {
  const LoaderState& ls = loader_state();
  // One entry per object, capped at kMaxObjects; each object starts as its own master.
  std::vector<int> masters(size_t(std::clamp(ls.object_count, 0, kMaxObjects)));
  std::iota(masters.begin(), masters.end(), 0);
  for (int i = 0; i < ls.element_count; ++i) {
    const Span mine = objects_of(i);
    if (mine.empty() || !visual_kind(mine.first)) continue;
    for (int j = 0; j < i; ++j) {
      const Span earlier = objects_of(j);
      // The break keeps only the first matching earlier element. Its objects already map to their
      // own masters, so chains collapse: with elements 0, 1 and 2 on one path, 2 maps straight to
      // 0.
      if (earlier.empty() || !visual_kind(earlier.first) || aspect_path(j) != aspect_path(i)) continue;
      // Objects pair by position. With spans of 3 and 2 objects, only the first two are shared.
      for (int p = 0; mine.first + p < mine.end && earlier.first + p < earlier.end; ++p)
        masters[size_t(mine.first + p)] = masters[size_t(earlier.first + p)];
      break;
    }
  }
  return masters;
}

void build_visual(int object, const std::vector<int>& masters) {
  // Non-masters are skipped, because their frames are filled while their master is built.
  if (object < 0 || size_t(object) >= masters.size() || masters[size_t(object)] != object) return;
  const int element = element_of(object);
  if (element < 0) return;
  Scene& s = scene();
  int32_t* area = arena().elements[element].area;
  // Integer 2 of the object picks which frame of the visual file is read. Frame 1 also resets and
  // then widens the element's model area to fit each mesh.
  const int n = arena().objects[object].ints()[2];
  // This object first, then the objects showing its meshes.
  std::vector<int> shown_by = {object};
  for (size_t k = 0; k < masters.size(); ++k)
    if (masters[k] == object && int(k) != object) shown_by.push_back(int(k));

  if (n == 1) reset_model_area(area);
  const std::string text = visual_text(aspect_path(element));
  for (std::string_view record : visual_frame_parts(text, n)) {
    const VisualPart part = parse_visual_part(record);
    Triangles base = read_part_model(part.model);
    Triangles target;
    if (part.morph_percent > 0) target = read_part_model(part.morph_target);
    if (part.flip) {
      flip_triangles(base);
      flip_triangles(target);
    }
    // The first part decides where the frames go: translucent ones are drawn last.
    if (!s.objects[size_t(object)].frame) make_frames(shown_by, part.translucent ? s.overlay_scene : s.main_scene);
    const rm::TexturePtr texture = textured(part.mode) ? cached_texture(part.texture) : nullptr;
    const rm::MeshPtr mesh = build_part_mesh(part, base, target, texture);
    if (n == 1) widen_model_area(area, mesh->box());
    // Every object sharing this master receives the same mesh.
    for (int k : shown_by) s.objects[size_t(k)].frame->add_visual(mesh);
  }
  // A frame without parts still gets a frame, so every visual object has one.
  if (!s.objects[size_t(object)].frame) make_frames(shown_by, s.main_scene);
  if (n != 1) return;
  for (size_t c = 1; c < shown_by.size(); ++c) {
    const int other = element_of(shown_by[c]);
    // Elements whose objects share this master copy its six area entries, so their model areas
    // match.
    if (other >= 0 && other != element) std::copy(area, area + 6, arena().elements[other].area);
  }
}

void build_visual_objects(const VisualBuildOptions& options) {
  release_visual_objects();
  Scene& s = scene();
  // Without both scenes nothing is built, although the caches have already been released.
  if (!s.main_scene || !s.overlay_scene) return;
  const std::vector<int> masters = object_masters();
  const int count = int(masters.size());
  for (int k = 0; k < count; ++k) {
    // Only kinds built here lose their earlier frames, but the master is recorded for every
    // object.
    if (built_here(arena().objects[k].kind_tag)) clear_object(s.objects[size_t(k)]);
    s.objects[size_t(k)].master = masters[size_t(k)];
  }
  for (int k = 0; k < count; ++k)
    if (visual_kind(k)) build_visual(k, masters);
  for (int k = 0; k < count; ++k)
    if (arena().objects[k].kind_tag == kind::kModel) build_x_model(k, options.editor);
  for (int k = 0; k < count; ++k)
    if (arena().objects[k].kind_tag == kind::kFlatShape) build_flat_shape(k);
}

void release_visual_objects() {
  // Empties the texture cache and the X animation slots, so a rebuild loads its textures afresh.
  texture_cache_clear();
  x_animation_slots_clear();
}

}  // namespace vexor
