/*
 * Keeps the X objects that brains refer to by number: each reference is kClonedModelBit OR'd with
 * an index into one table. Loaded entries own a frame created under the main scene or under
 * another X object, and killing one detaches that frame. Borrowed entries name a frame already in
 * some hierarchy and are only forgotten. Freed indexes are reused lowest first and empty entries
 * at the end are trimmed, so x_object_count follows the highest live index. The subsystem hooks
 * are installed when this file's statics are initialised.
 */
#include "present/x_objects.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "builtins/subsystem_hooks.h"
#include "present/scene.h"
#include "present/x_models.h"
#include "world/references.h"

namespace vexor {

namespace {

struct XObjectEntry {
  rm::FramePtr frame;
  // True for frames taken from an existing hierarchy, which x_object_kill and x_objects_release
  // leave attached.
  bool borrowed = false;
};

struct XObjectTable {
  std::vector<XObjectEntry> entries;  // never longer than kMaxXObjects
};

XObjectTable& table() {
  static XObjectTable t;
  return t;
}

XObjectEntry* entry_of(int32_t ref) {
  if (!is_cloned_model_ref(ref)) return nullptr;
  const int32_t i = cloned_model_index(ref);
  std::vector<XObjectEntry>& e = table().entries;
  // An entry with no frame is free, so its reference counts as dead.
  if (i >= static_cast<int32_t>(e.size()) || !e[size_t(i)].frame) return nullptr;
  return &e[size_t(i)];
}

// The lowest empty entry, appended when every entry is in use; -1 when full.
int free_entry() {
  std::vector<XObjectEntry>& e = table().entries;
  for (size_t i = 0; i < e.size(); ++i)
    if (!e[i].frame) return static_cast<int>(i);
  // The table grows only while it holds fewer than kMaxXObjects entries.
  if (e.size() >= size_t(kMaxXObjects)) return -1;
  e.emplace_back();
  return static_cast<int>(e.size()) - 1;
}

int32_t reference_of(int index) { return static_cast<int32_t>(kClonedModelBit | static_cast<uint32_t>(index)); }

// Entries past the last one in use are dropped, so the count shrinks back.
void trim() {
  std::vector<XObjectEntry>& e = table().entries;
  while (!e.empty() && !e.back().frame) e.pop_back();
}

// Hooks get a bare table index and rebuild the reference from it. The position is relative to the
// frame's parent.
bool position_hook(int32_t model, int axis, double* out) {
  rm::Frame* f = x_object_frame(reference_of(model));
  if (!f || axis < 0 || axis > 2) return false;
  const rm::Vec3 p = f->position(f->parent());
  *out = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  return true;
}

void option_hook(int32_t model, uint32_t bit, bool on) {
  // Sets or clears one traversal bit and leaves the others as they were.
  if (rm::Frame* f = x_object_frame(reference_of(model))) f->traversal = on ? (f->traversal | bit) : (f->traversal & ~bit);
}

[[maybe_unused]] const bool kHooksInstalled = [] {
  SubsystemHooks& h = subsystem_hooks();
  h.cloned_model_position = position_hook;
  h.cloned_model_render_enable = [](int32_t m, bool on) { option_hook(m, rm::kTraverseRender, on); };
  h.cloned_model_pick_enable = [](int32_t m, bool on) { option_hook(m, rm::kTraversePick, on); };
  return true;
}();

}  // namespace

int x_object_count() { return static_cast<int>(table().entries.size()); }

rm::Frame* x_object_frame(int32_t ref) {
  XObjectEntry* e = entry_of(ref);
  return e ? e->frame.get() : nullptr;
}

int32_t x_object_of_frame(const rm::Frame* frame) {
  if (!frame) return 0;
  const std::vector<XObjectEntry>& e = table().entries;
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].frame.get() == frame) return reference_of(static_cast<int>(i));
  return 0;
}

int32_t x_object_load(std::string_view path, int32_t parent) {
  const Scene& s = scene();
  rm::FramePtr parent_frame = s.main_scene;
  if (parent != 0) {
    XObjectEntry* p = entry_of(parent);
    if (!p) return 0;
    parent_frame = p->frame;
  }
  if (!parent_frame) return 0;
  std::optional<rm::XModel> model = load_x_model(path);
  const std::string fallback = default_x_model_path();
  if (!model && path != fallback) model = load_x_model(fallback);
  if (!model) return 0;
  // The entry is taken only after the model loads, so a full table returns 0 without adding a
  // frame to the scene.
  const int index = free_entry();
  if (index < 0) return 0;
  rm::FramePtr frame = rm::Frame::create(parent_frame);
  // At run time only the geometry is taken: animation sets are left out.
  for (const rm::XObject& x : model->objects) {
    if (const rm::FramePtr* f = std::get_if<rm::FramePtr>(&x); f && *f) frame->add_child(*f);
    else if (const rm::MeshPtr* m = std::get_if<rm::MeshPtr>(&x); m && *m) rm::Frame::create(frame)->add_visual(*m);
  }
  // A loaded object starts both drawn and pickable.
  frame->traversal = rm::kTraverseRender | rm::kTraversePick;
  table().entries[size_t(index)] = {frame, false};
  return reference_of(index);
}

int32_t x_object_borrow(const rm::FramePtr& frame) {
  if (!frame) return 0;
  // A frame already in the table keeps its one reference, so the same part never takes two
  // entries.
  if (const int32_t known = x_object_of_frame(frame.get())) return known;
  const int index = free_entry();
  if (index < 0) return 0;
  table().entries[size_t(index)] = {frame, true};
  return reference_of(index);
}

bool x_object_kill(int32_t ref) {
  XObjectEntry* e = entry_of(ref);
  if (!e) return false;
  // A loaded frame is detached from its parent, while a borrowed one stays where it is.
  if (!e->borrowed && e->frame->parent()) e->frame->parent()->remove_child(e->frame);
  *e = XObjectEntry{};
  trim();
  return true;
}

void x_objects_release() {
  for (XObjectEntry& e : table().entries)
    if (e.frame && !e.borrowed && e.frame->parent()) e.frame->parent()->remove_child(e.frame);
  table().entries.clear();
  // Release also resets the axis-angle register to its defaults.
  axis_angle_register() = AxisAngleRegister{};
}

AxisAngleRegister& axis_angle_register() {
  static AxisAngleRegister r;
  return r;
}

}  // namespace vexor
