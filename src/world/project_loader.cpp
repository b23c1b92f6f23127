// The load and initialisation passes over the project's element lines.
#include "world/project_loader.h"

#include <algorithm>
#include <cstring>

#include "platform/fs/fs.h"
#include "platform/formats/model_files.h"
#include "core/engine_state.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/collision_pairs.h"
#include "world/element_types.h"
#include "world/element_values.h"
#include "world/ground_map.h"
#include "world/ground_state.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/race_tables.h"
#include "world/references.h"
#include "world/track_recording.h"

namespace vexor {
namespace {

// The one loader state that both passes fill and loader_state() hands out; ObjectMaker writes to
// it through its reference, while share_objects and the passes use it by name.
LoaderState g_loader;

// An element's type is the leading integer of its field 36.
int32_t line_type(const std::string& line) { return parse_leading_int(line_field(line, 36)); }

bool is_type(int32_t t, ElementType type) { return t == static_cast<int32_t>(type); }

// Aspects whose objects an element with the same path and type copies
// instead of reading the files again.
bool shareable(int32_t t) {
  switch (static_cast<ElementType>(t)) {
    case ElementType::kFlatShape:
    case ElementType::kSprite:
    case ElementType::kFrame:
    case ElementType::kBackground:
    case ElementType::kCounter:
    case ElementType::kVisual:
      return true;
    default:
      return false;
  }
}

// Value n (from 0) of a `/`-separated field as a plain integer.
int32_t sub_value(const std::vector<std::string>& values, size_t n) {
  return n < values.size() ? parse_leading_int(values[n]) : 0;
}

// Object creation for one element of the load pass.
class ObjectMaker {
 public:
  explicit ObjectMaker(LoaderState& state) : state_(state) {}

  // The next free record, or null when the table is full.
  ObjectRecord* next() {
    // A full table sets objects_full, which makes project_load_pass return false; the loops that
    // make frames stop at the first null.
    if (state_.object_count >= kMaxObjects) {
      state_.objects_full = true;
      return nullptr;
    }
    int k = state_.object_count++;
    state_.object_source[k] = k;
    return &arena().objects[k];
  }

  void note(AspectResult r) {
    if (r == AspectResult::kHeapFull) state_.heap_full = true;
  }

 private:
  LoaderState& state_;
};

// Creates the objects of element j; the number created.
int create_objects(int j, const std::string& line, const LoadOptions& options, ObjectMaker& make) {
  // Field 2 holds the aspect path; every case takes a record before loading into it and returns
  // how many records it took.
  const std::string path = line_field(line, 2);
  const int32_t t = line_type(line);
  const bool preview = options.editor_preview;
  const EngineState& s = engine();
  ObjectRecord* o = nullptr;
  switch (static_cast<ElementType>(t)) {
    case ElementType::kCamera:
      if ((o = make.next())) make.note(load_camera(path, *o));
      return o ? 1 : 0;
    case ElementType::kFlatShape:
    case ElementType::kSprite: {
      int32_t start_flags = parse_leading_int(line_field(line, 33));
      auto load = [&](const std::string& p, ObjectRecord& r) {
        make.note(is_type(t, ElementType::kSprite) ? load_sprite(p, r) : load_flat_shape(p, r, start_flags));
      };
      if (!(o = make.next())) return 0;
      load(path, *o);
      int frames = 1;
      // Further frames follow while the path that image_frame_path gives for the next number
      // exists, so frame files 1 to 3 give 3 frames; a missing file, a full table or the preview
      // stops the loop.
      while (!preview) {
        std::string next = image_frame_path(path, frames + 1);
        if (next.empty() || !fs::exists(next)) break;
        if (!(o = make.next())) break;
        load(next, *o);
        ++frames;
        if (s.stand_alone) fs::remove_file(s.temp_file);
      }
      return frames;
    }
    case ElementType::kFrame:
      if ((o = make.next())) make.note(load_frame(path, *o));
      return o ? 1 : 0;
    case ElementType::kBackground:
      if ((o = make.next())) make.note(load_background(path, *o));
      return o ? 1 : 0;
    case ElementType::kCounter:
      if ((o = make.next())) make.note(load_counter(path, *o));
      return o ? 1 : 0;
    case ElementType::kTrack:
      if ((o = make.next())) make.note(load_track(path, *o));
      return o ? 1 : 0;
    case ElementType::kLight:
      if ((o = make.next())) load_light(line_field(line, 37), *o);
      return o ? 1 : 0;
    case ElementType::kBoundary:
      if ((o = make.next())) make.note(load_ground_map(path, *o));
      return o ? 1 : 0;
    case ElementType::kVisual: {
      // The preview makes one frame; otherwise visual_frames decides, and a full table ends the
      // count early.
      int wanted = preview ? 1 : visual_frames(path);
      int frames = 0;
      while (frames < wanted && (o = make.next())) make_visual_object(*o, ++frames);
      return frames;
    }
    case ElementType::kModel: {
      int frames = 0;
      // The first frame is always tried; later ones only outside the preview and while the X model
      // file for the next frame number exists.
      while ((frames == 0 || (!preview && fs::exists(x_model_frame_path(path, frames + 1)))) &&
             (o = make.next())) {
        make_model_object(*o, j, ++frames);
      }
      return frames;
    }
    default:
      return 0;  // 3D shapes, shadows and type 4 have no object of their own
  }
}

// Copies the objects of an earlier element with the same aspect; the number
// copied, or -1 when there is no such element.
int share_objects(int j, const std::string& line, ObjectMaker& make) {
  // The first earlier line with the same type and path decides, even one with no frames; its
  // frame_count records from first_object[i] are copied, and each copy's object_source names the
  // original's source. Sprites 2 and 5 on one path with 3 frames give element 5 three copies of
  // element 2's records.
  const int32_t t = line_type(line);
  if (!shareable(t)) return -1;
  const std::string path = line_field(line, 2);
  const ProjectTable& p = project();
  for (int i = 0; i < j; ++i) {
    if (line_type(p.lines[i]) != t || line_field(p.lines[i], 2) != path) continue;
    int first = g_loader.first_object[i];
    int frames = arena().elements[i].frame_count;
    int copied = 0;
    for (; copied < frames; ++copied) {
      ObjectRecord* o = make.next();
      if (!o) break;
      *o = arena().objects[first + copied];
      g_loader.object_source[g_loader.object_count - 1] = g_loader.object_source[first + copied];
    }
    return copied;
  }
  return -1;
}

// Field 38 keeps its first value ("0" when empty) and gets the count as its second, so "1/4" with
// 2 frames becomes "1/2"; init_element reads that second value back as frame_count.
void write_frame_count(std::string* line, int frames) {
  std::vector<std::string> values = split(line_field(*line, 38), '/');
  std::string first = values.empty() ? "0" : values[0];
  set_line_field(line, 38, first + "/" + std::to_string(frames));
}

// Camera data block from the seven values of field 37.
void fill_camera_block(int32_t* block, const std::vector<std::string>& v) {
  int64_t x1 = sub_value(v, 0), y1 = sub_value(v, 1), x2 = sub_value(v, 2), y2 = sub_value(v, 3);
  std::vector<std::string> uv = split(v[5], '&');
  int64_t u = sub_value(uv, 0), w = sub_value(uv, 1);
  int64_t f = sub_value(v, 6);
  int64_t width = x2 - x1 + 1, height = y2 - y1 + 1;
  auto put = [block](int n, int64_t value) { block[n] = static_cast<int32_t>(value); };
  put(0, x1);
  put(1, y1);
  put(2, width);
  put(3, x2 - x1);
  put(4, width / 2);
  put(5, height);
  put(6, y2 - y1);
  put(7, height / 2);
  put(8, x2);
  put(9, y2);
  put(10, y1 * kFrameScreenWidth + x1);
  put(11, ((y2 + 1) * kFrameScreenWidth + x2 + 1) / 4);
  put(12, f >= 0 && f <= 31 ? -(int64_t{1} << f) : 0);
  put(13, f);
  put(14, x1 + (x2 - x1) / 2);
  put(15, y1 + (y2 - y1) / 2);
  put(17, sub_value(v, 4));
  put(18, u * 16);
  put(19, w * 16);
}

// The object record an element reference field names, when it is one.
ObjectRecord* object_at(int32_t ref) {
  return valid_object_ref(ref) ? arena_pointer<ObjectRecord>(ref) : nullptr;
}

// Fills element i from its line after the load pass; only the kOn bit of field 33 survives, and
// later steps overwrite the area by type, so their order matters.
void init_element(int i, const LoadOptions& options) {
  ElementRecord& e = arena().elements[i];
  std::string& line = project().lines[i];
  const int32_t t = line_type(line);
  element_values_fill(e, line, t, engine().randomise);
  e.flags = parse_leading_int(line_field(line, 33)) & flag::kOn;
  element_parameters_fill(e, line);

  std::vector<std::string> settings = split(line_field(line, 37), '/');
  if (is_type(t, ElementType::kSprite) || is_type(t, ElementType::kBackground) ||
      is_type(t, ElementType::kCounter)) {
    // Counters keep their coordinates unscaled; for the others, a left of 10 at 125 percent
    // becomes 12. The fifth value is a size such as "32x16", giving area[4] = 32 and area[5] = 16.
    int64_t scale = is_type(t, ElementType::kCounter) ? 100 : options.display_scale_percent;
    // Left and top scale as they are; right and bottom are inclusive, so
    // their pixel's far edge scales, and a rectangle reaching column 639
    // still reaches the display's last column (1023 at 1024 x 768).
    for (int n = 0; n < 2; ++n) e.area[n] = static_cast<int32_t>(sub_value(settings, n) * scale / 100);
    for (int n = 2; n < 4; ++n) e.area[n] = static_cast<int32_t>((sub_value(settings, n) + 1) * scale / 100 - 1);
    std::vector<std::string> size = split(settings.size() > 4 ? settings[4] : std::string(), 'x');
    e.area[4] = sub_value(size, 0);
    e.area[5] = sub_value(size, 1);
  }
  if (is_type(t, ElementType::kCamera)) {
    ObjectRecord* camera = object_at(e.first_frame);
    bool has_block = camera && camera->kind_tag == kind::kCamera && arena_contains(camera->data, kCameraDataInts * 4);
    // Exactly seven values fill the block, and only when the first object is a camera whose data
    // lies in the arena; any other count resets field 38 to "0", clearing the translucency bit
    // read next.
    if (settings.size() == 7) {
      if (has_block) fill_camera_block(arena_pointer<int32_t>(camera->data), settings);
    } else {
      set_line_field(&line, 38, "0");
    }
    std::vector<std::string> values = split(line_field(line, 38), '/');
    if (sub_value(values, 0) & 1) e.flags |= flag::kTranslucent;
  } else {
    // The frame count comes from field 38's second value, written by write_frame_count, so a
    // previewed flat shape or sprite has none.
    e.current_frame = e.first_frame;
    e.frame_count = sub_value(split(line_field(line, 38), '/'), 1);
  }
  if (is_type(t, ElementType::kCounter)) {
    // Counters then take their first three settings raw, replacing the values set above.
    for (int n = 0; n < 3; ++n) e.area[n] = sub_value(settings, n);
  }
  if (is_type(t, ElementType::kTrack) && e.frame_count > 0) {
    if (ObjectRecord* track = object_at(e.first_frame)) e.track_data = track->data;
  }
  e.sync_flags = parse_leading_int(line_field(line, 47));
  e.machine_number = parse_leading_int(line_field(line, 48));

  // Cameras are checked even with frame_count 0. A camera gets 250 on each axis, and a flat shape
  // 1000 by 1000 by 1, replacing any area from the settings.
  ObjectRecord* current = e.frame_count > 0 || is_type(t, ElementType::kCamera) ? object_at(e.current_frame) : nullptr;
  if (current && current->kind_tag == kind::kCamera) {
    const int32_t box[6] = {250, 250, 250, -250, -250, -250};
    std::copy(box, box + 6, e.area);
  } else if (current && current->kind_tag == kind::kFlatShape) {
    const int32_t box[6] = {1000, 1000, 1, -1000, -1000, -1};
    std::copy(box, box + 6, e.area);
  }
  e.flags |= flag::kVisible | flag::kCollisions;
  // A scale of 0 becomes 1000, the value that leaves an area unchanged when project_init_pass
  // multiplies it by scale / 1000.
  if (e.scale_x == 0) e.scale_x = 1000;
  if (e.scale_y == 0) e.scale_y = 1000;
  if (e.scale_z == 0) e.scale_z = 1000;
}

}  // namespace

LoaderState& loader_state() { return g_loader; }

bool project_load_pass(const LoadOptions& options) {
  ProjectTable& p = project();
  const EngineState& s = engine();
  // Lines past the element table's end are not loaded; with an empty table last is -1 and no
  // element is visited.
  const int last = std::min(p.last, kMaxElements - 1);
  g_loader.shown.clear();
  g_loader.heap_full = false;
  g_loader.objects_full = false;

  // Outside stand-alone mode, each BOUNDARY element's ground map is prepared first, adding status
  // texts to shown.
  if (!s.stand_alone) {
    for (int j = 0; j <= last; ++j) {
      if (!is_type(line_type(p.lines[j]), ElementType::kBoundary)) continue;
      bool flip = parse_leading_int(line_field(p.lines[j], 34)) != 0;
      prepare_ground_map(line_field(p.lines[j], 2), flip, &g_loader.shown);
    }
  }

  aspect_heap_reset();
  g_loader.object_count = 0;
  g_loader.element_count = 0;
  g_loader.first_object.fill(0);
  for (int k = 0; k < kMaxObjects; ++k) g_loader.object_source[k] = k;
  std::memset(arena().elements, 0, sizeof arena().elements);
  std::memset(arena().objects, 0, sizeof arena().objects);

  ObjectMaker make(g_loader);
  for (int j = 0; j <= last; ++j) {
    ElementRecord& e = arena().elements[j];
    std::string& line = p.lines[j];
    const int32_t t = line_type(line);
    // With the table full the slot after the last record does not exist; an
    // element without objects then names the last record, with no frames.
    int first = std::min(g_loader.object_count, kMaxObjects - 1);
    g_loader.first_object[j] = first;
    e.first_frame = e.current_frame = object_ref(first);
    e.animation_accumulator = 0;

    int frames = share_objects(j, line, make);
    if (frames < 0) frames = create_objects(j, line, options, make);
    // A camera's single object is not an animation frame.
    e.frame_count = is_type(t, ElementType::kCamera) ? 0 : frames;
    if (!is_type(t, ElementType::kCamera)) {
      bool single_image = is_type(t, ElementType::kFlatShape) || is_type(t, ElementType::kSprite);
      // In the preview a flat shape or sprite is recorded with 0 frames, which init_element then
      // reads back.
      write_frame_count(&line, options.editor_preview && single_image ? 0 : frames);
    }
    if (s.stand_alone) fs::remove_file(s.temp_file);
    g_loader.element_count = j + 1;
  }
  // The pass runs to the end after a capacity failure, so every element has a record; only the
  // result reports the failure.
  return !g_loader.heap_full && !g_loader.objects_full;
}

void project_init_pass(const LoadOptions& options) {
  ProjectTable& p = project();
  const int last = std::min(p.last, kMaxElements - 1);
  Arena& a = arena();
  for (int i = 0; i <= last; ++i) init_element(i, options);

  g_loader.ground_element = -1;
  // Because the loop does not break, the highest BOUNDARY element whose current object is a ground
  // map wins.
  for (int i = 0; i <= last; ++i) {
    ObjectRecord* current = object_at(a.elements[i].current_frame);
    if (is_type(line_type(p.lines[i]), ElementType::kBoundary) && a.elements[i].frame_count > 0 && current &&
        current->kind_tag == kind::kBoundary) {
      g_loader.ground_element = i;
    }
  }
  ground_state() = GroundState{};
  if (g_loader.ground_element >= 0) ground_state().ground = element_ref(g_loader.ground_element);

  if (options.build_scene) options.build_scene();
  if (last >= 0) {
    // Every slot after the last element becomes a copy of it; with no elements, the slots stay
    // zeroed from the load pass.
    for (int i = last + 1; i < kMaxElements; ++i) a.elements[i] = a.elements[last];
  }
  g_loader.network_start_countdown = kNetworkStartCountdown;
  g_loader.polygon_collision_countdown = kPolygonCollisionStartCountdown;
  // Every run starts without a recording and without races.
  track_recording_reset();
  race_tables_clear();

  collision_pairs_build(last);
  // The whole table is covered, copies included: radii come from the unscaled area, which is kept,
  // and then each axis is multiplied by scale / 1000, so 250 at scale_x 2000 becomes 500. Copies
  // of a counter also stay unscaled.
  for (int i = 0; i < kMaxElements; ++i) {
    ElementRecord& e = a.elements[i];
    element_radii(e);
    std::copy(e.area, e.area + 6, g_loader.unscaled_area[i].begin());
    g_loader.unscaled_radius[i] = e.radius;
    g_loader.unscaled_radius_max[i] = e.radius_max;
    int line = std::min(i, std::max(last, 0));
    if (last >= 0 && is_type(line_type(p.lines[line]), ElementType::kCounter)) continue;
    const int32_t scale[3] = {e.scale_x, e.scale_y, e.scale_z};
    for (int n = 0; n < 6; ++n) e.area[n] = static_cast<int32_t>(int64_t{e.area[n]} * scale[n % 3] / 1000);
  }

  g_loader.synced_globals = p.synced_globals;
  g_loader.session_key = 0;
  if (options.network_active) {
    uint32_t key = 0;
    for (int i = 0; i <= last; ++i) key += static_cast<uint32_t>(a.elements[i].sync_flags);
    for (int32_t entry : p.synced_globals) key += static_cast<uint32_t>(entry);
    g_loader.session_key = static_cast<int32_t>(key);
  }
}

bool load_project_objects(const LoadOptions& options) {
  // The initialisation pass runs even when the load pass failed, and the result is the load
  // pass's.
  if (options.before_load) options.before_load();
  bool ok = project_load_pass(options);
  if (options.before_init) options.before_init();
  project_init_pass(options);
  return ok;
}

}  // namespace vexor
