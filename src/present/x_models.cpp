/*
 * Turns X files into scene frames. load_x_model resolves a path, restores a packaged file into a
 * temporary copy beside it, loads with the file's folder as the texture search path, and rejects
 * models holding non-finite numbers. build_x_model hangs the result under a new frame of the main
 * scene and stores its animation sets in a process-wide slot list that only
 * x_animation_slots_clear empties. It also sizes the element's area from a box file or from the
 * loaded geometry. x_animation_step later reads the slot number back from the object record to
 * drive the set and wrap its tick.
 */
#include "present/x_models.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/arena.h"
#include "core/engine_state.h"
#include "platform/formats/model_files.h"
#include "platform/fs/fs.h"
#include "platform/rm/xfile.h"
#include "present/model_area.h"
#include "present/scene.h"
#include "present/x_model_textures.h"
#include "world/asset_loaders.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/scramble.h"

namespace vexor {

namespace {

// Slot numbers are indexes into this list, so they stay valid until the list is cleared.
std::vector<rm::AnimationSetPtr>& slots() {
  static std::vector<rm::AnimationSetPtr> s;
  return s;
}

// The folder of a path with its trailing `/`; empty for a bare name.
std::string folder_of(std::string_view path) {
  // For example, "a/b/car.x" gives "a/b/".
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Plain X files start with their signature; a packaged one is scrambled.
bool plain_x_file(const std::string& path) {
  // A file shorter than four bytes also counts as packaged.
  char magic[4] = {};
  return fs::read_prefix(path, magic, sizeof magic) == sizeof magic && std::memcmp(magic, "xof ", 4) == 0;
}

bool finite(rm::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite_mesh(const rm::Mesh& m) {
  for (rm::Vec3 v : m.vertices())
    if (!finite(v)) return false;
  return true;
}

// Checks the frame's local matrix, its mesh visuals and every child frame, recursively. Visuals
// that are not meshes are not looked at.
bool finite_frame(const rm::Frame& f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(f.local().m[r][c])) return false;
  for (const rm::Visual& v : f.visuals())
    if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&v); m && *m && !finite_mesh(**m)) return false;
  for (const rm::FramePtr& c : f.children())
    if (!finite_frame(*c)) return false;
  return true;
}

// Every coordinate and transform of the model is a finite number.
bool finite_model(const rm::XModel& model) {
  // Objects other than frames and meshes, such as animation sets, are not checked.
  for (const rm::XObject& o : model.objects) {
    if (const rm::FramePtr* f = std::get_if<rm::FramePtr>(&o); f && *f && !finite_frame(**f)) return false;
    if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&o); m && *m && !finite_mesh(**m)) return false;
  }
  return true;
}

}  // namespace

std::optional<rm::XModel> load_x_model(std::string_view path) {
  const std::string real = fs::resolve(path);
  if (!fs::exists(real)) return std::nullopt;
  const std::string folder = folder_of(real);
  rm::XLoadOptions options;
  options.search_path = {folder};
  // The loader's first argument is ignored, and the texture is looked up by the path the loader
  // resolved.
  options.load_texture = [](std::string_view, std::string_view resolved) { return x_model_texture(resolved); };
  std::string load_path = real;
  const bool packaged = !plain_x_file(real);
  if (packaged) {
    load_path = folder + std::string(kRestoredXModel);
    if (!restoring_copy(real, load_path, engine().no_scramble)) return std::nullopt;
  }
  rm::XLoadResult loaded = rm::load_x_file(load_path, options);
  // The restored copy is deleted whether or not the load succeeded.
  if (packaged) fs::remove_file(load_path);
  if (!loaded.ok || !finite_model(loaded.model)) return std::nullopt;
  return std::move(loaded.model);
}

// With start 10 and end 19 (n = 10), tick 25 becomes 10 + (25 - 19 - 1) % 10 = 15, and tick 9
// becomes 20 + (-11 % 10) = 19. The 64-bit copies keep e - s + 1 and the subtractions from
// overflowing.
int32_t wrap_model_tick(int32_t tick, int32_t start, int32_t end) {
  if (start == end) return tick;
  if (start > end) return end;
  const int64_t t = tick, s = start, e = end, n = e - s + 1;
  if (t > e) return static_cast<int32_t>(s + (t - e - 1) % n);
  if (t < s) return static_cast<int32_t>(e + 1 + (t - e - 1) % n);
  return tick;
}

void x_animation_slots_clear() { slots().clear(); }

int x_animation_slot_add(rm::AnimationSetPtr set) {
  // When the list is full the set is not stored.
  if (x_animation_slot_count() >= kAnimationSlots) return -1;
  slots().push_back(std::move(set));
  return x_animation_slot_count() - 1;
}

int x_animation_slot_count() { return static_cast<int>(slots().size()); }

rm::AnimationSetPtr x_animation_set(int slot) {
  return slot >= 0 && slot < x_animation_slot_count() ? slots()[size_t(slot)] : nullptr;
}

std::string x_box_file_path(std::string_view model_path) {
  if (model_path.empty()) return "txt";
  // Only the last character is dropped, so "car.x" gives "car." and then "car.txt".
  return std::string(model_path.substr(0, model_path.size() - 1)) + "txt";
}

bool read_x_box_file(std::string_view path, int32_t* area) {
  const std::optional<std::string> text = fs::read_text(fs::resolve(path));
  if (!text) return false;
  const size_t first_line_end = text->find('\n');
  if (first_line_end == std::string::npos) return false;
  // strtod skips leading white space, so the six numbers may be split over lines or spaces after
  // the first line.
  const char* p = text->c_str() + first_line_end + 1;
  int32_t values[6];
  for (int32_t& v : values) {
    char* end = nullptr;
    const double d = std::strtod(p, &end);
    // Nothing is written to area until all six numbers parse. The cast truncates any fraction
    // toward zero.
    if (end == p || !std::isfinite(d) || d < INT32_MIN || d > INT32_MAX) return false;
    v = static_cast<int32_t>(d);
    p = end;
  }
  // The file lists each axis as maximum then minimum.
  for (int axis = 0; axis < 3; ++axis) {
    area[axis] = values[2 * axis];
    area[3 + axis] = values[2 * axis + 1];
  }
  return true;
}

std::string default_x_model_path() {
  return working_path(engine().stand_alone ? kPackagedDefaultXModel : kDefaultXModel);
}

std::string x_model_element_path(int element, int n) {
  // The aspect is field 2 of the element's project line. When that file is missing, the default
  // model is used before the frame path is made.
  const std::string aspect = line_field(project().lines[size_t(element)], 2);
  return x_model_frame_path(fs::exists(fs::resolve(aspect)) ? aspect : default_x_model_path(), n);
}

// The object's frame is created and recorded before the model loads, so a failed load leaves an
// empty frame in the scene and an animation slot of -1.
void build_x_model(int object, bool editor) {
  Scene& s = scene();
  if (!s.main_scene || object < 0 || object >= kMaxObjects) return;
  ObjectRecord& o = arena().objects[object];
  const int element = o.ints()[model_int::kElement];
  const int n = o.ints()[model_int::kFrame];
  if (element < 0 || element >= kMaxElements) return;
  ElementRecord& e = arena().elements[element];

  rm::FramePtr frame = rm::Frame::create(s.main_scene);
  s.objects[size_t(object)].frame = frame;
  s.objects[size_t(object)].master = object;
  o.ints()[model_int::kAnimation] = -1;  // a rebuild starts without a set

  const std::string fallback = default_x_model_path();
  const std::string path = x_model_element_path(element, n);

  const bool boxed = read_x_box_file(x_box_file_path(path), e.area);
  // Without a box file the area is reset only for frame 1. Every later frame only widens it, so
  // the area grows across the frames built after the first.
  if (!boxed && n == 1) reset_model_area(e.area);
  std::optional<rm::XModel> model = load_x_model(path);
  // A failed load falls back to the default model once. When that also fails, the area is left
  // unwidened.
  if (!model && path != fallback) model = load_x_model(fallback);
  if (!model) return;
  for (const rm::XObject& x : model->objects) {
    if (const rm::FramePtr* f = std::get_if<rm::FramePtr>(&x); f && *f) {
      frame->add_child(*f);
    } else if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&x); m && *m) {
      rm::Frame::create(frame)->add_visual(*m);
    } else if (const rm::AnimationSetPtr* a = std::get_if<rm::AnimationSetPtr>(&x); a && *a) {
      // In the editor, and when every slot is taken, the set is skipped and the object keeps its
      // earlier slot. When a file holds several sets, the last one stored wins.
      const int slot = editor ? -1 : x_animation_slot_add(*a);
      if (slot < 0) continue;
      o.ints()[model_int::kAnimation] = slot;
      o.ints()[model_int::kSpeed] = kNormalAnimationSpeed;
    }
  }
  if (!boxed) widen_model_area(e.area, frame->hierarchy_box());
}

void x_animation_step(ObjectRecord& model) {
  int32_t* r = model.ints();
  const rm::AnimationSetPtr set = x_animation_set(r[model_int::kAnimation]);
  const int32_t speed = r[model_int::kSpeed];
  if (!set || speed == 0) return;
  const int32_t tick = r[model_int::kTick];
  // The set is shown at the current tick before the tick moves. For example, tick 500 at speed
  // 1000 shows time 0.5 and leaves 1500 for the next frame, wrapped into the range.
  set->set_time(static_cast<float>(tick) / 1000.0f);
  // The tick wraps around the 32-bit range like every brain value.
  const int32_t moved = static_cast<int32_t>(static_cast<uint32_t>(tick) + static_cast<uint32_t>(speed));
  const int32_t start = r[model_int::kRangeStart], end = r[model_int::kRangeEnd];
  r[model_int::kTick] = wrap_model_tick(moved, start, end);
}

}  // namespace vexor
