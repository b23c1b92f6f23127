/*
 * Maintains a tree of frames in which each parent owns its children through shared pointers and
 * each child keeps a raw pointer back to its parent. World matrices multiply local matrices from
 * the frame up to the root, with row vectors and the position in row 3. The getters and setters
 * that take a reference frame convert through those world matrices. hierarchy_box walks the
 * subtree and collects transformed mesh vertices.
 */
#include "platform/rm/frame.h"

#include <algorithm>

namespace vexor::rm {

FramePtr Frame::create(const FramePtr& parent) {
  FramePtr f(new Frame);
  if (parent) parent->add_child(f);
  return f;
}

Frame::~Frame() {
  // Children still held elsewhere become roots instead of pointing at the destroyed parent.
  for (const FramePtr& c : children_) c->parent_ = nullptr;
}

bool Frame::add_child(const FramePtr& child) {
  if (!child) return false;
  // Refuses the child if it is this frame or any of its ancestors, which would make a cycle.
  for (const Frame* f = this; f; f = f->parent_)
    if (f == child.get()) return false;
  // The extra reference keeps the child alive while its old parent removes it, since that parent
  // may hold the only one.
  FramePtr keep = child;
  if (child->parent_) child->parent_->remove_child(child);
  child->parent_ = this;
  children_.push_back(std::move(keep));
  return true;
}

bool Frame::remove_child(const FramePtr& child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return false;
  (*it)->parent_ = nullptr;
  children_.erase(it);
  return true;
}

Frame* Frame::scene() {
  Frame* f = this;
  while (f->parent_) f = f->parent_;
  return f;
}

const Frame* Frame::scene() const {
  const Frame* f = this;
  while (f->parent_) f = f->parent_;
  return f;
}

Mat4 Frame::world() const {
  Mat4 m;
  // The frame's own local matrix comes first, then each ancestor's, so row vectors go from local
  // to world space.
  for (const Frame* f = this; f; f = f->parent_) m = m * f->local_;
  return m;
}

Mat4 Frame::transform_to(const Frame* reference) const {
  if (!reference) return world();
  // A null reference means world space.
  return world() * inverse(reference->world());
}

Vec3 Frame::position(const Frame* reference) const { return transform_to(reference).row(3); }

namespace {
// The matrix taking `reference` space into the parent's space of a frame.
Mat4 reference_to_parent(const Frame* reference, const Frame* parent) {
  const Mat4 ref = reference ? reference->world() : Mat4{};
  const Mat4 par = parent ? parent->world() : Mat4{};
  // The reference's world matrix times the inverse of the parent's takes reference coordinates to
  // world and then into the parent's space; a null frame stands for world.
  return ref * inverse(par);
}
}  // namespace

void Frame::set_position(const Frame* reference, Vec3 p) {
  local_.set_row(3, transform_point(reference_to_parent(reference, parent_), p));
}

void Frame::orientation(const Frame* reference, Vec3& direction, Vec3& up) const {
  const Mat4 m = transform_to(reference);
  direction = normalise(m.row(2));
  up = normalise(m.row(1));
}

void Frame::set_orientation(const Frame* reference, Vec3 direction, Vec3 up) {
  const Mat4 to_parent = reference_to_parent(reference, parent_);
  const Mat4 r = Mat4::orientation(transform_vector(to_parent, direction), transform_vector(to_parent, up));
  // Only the three rotation rows are replaced; the position row stays.
  for (int i = 0; i < 3; ++i) local_.set_row(i, r.row(i));
}

Quat Frame::quaternion(const Frame* reference) const { return quat_from_matrix(transform_to(reference)); }

void Frame::set_quaternion(const Frame* reference, Quat q) {
  const Mat4 r = Mat4::rotation(q);
  set_orientation(reference, r.row(2), r.row(1));
}

void Frame::look_at(const Frame& target, const Frame* reference) {
  const Vec3 from = position(reference);
  const Vec3 to = target.position(reference);
  // Coincident positions give no direction, so the orientation is left unchanged.
  if (from == to) return;
  set_orientation(reference, to - from, {0, 1, 0});
}

Vec3 Frame::transform(Vec3 p) const { return transform_point(world(), p); }

Vec3 Frame::inverse_transform(Vec3 p) const { return transform_point(inverse(world()), p); }

namespace {
void add_boxes(const Frame& f, const Mat4& to_top, Box& out) {
  for (const Visual& v : f.visuals())
    if (const MeshPtr* mesh = std::get_if<MeshPtr>(&v); mesh && *mesh)
      for (Vec3 p : (*mesh)->vertices()) out.add(transform_point(to_top, p));
  // Each child's matrix to the top is its local times the matrix accumulated so far, so the box is
  // in this frame's local space, not world space.
  for (const FramePtr& c : f.children()) add_boxes(*c, c->local() * to_top, out);
}
}  // namespace

Box Frame::hierarchy_box() const {
  Box b;
  add_boxes(*this, Mat4{}, b);
  return b;
}

bool Frame::remove_visual(const Visual& v) {
  auto it = std::find(visuals_.begin(), visuals_.end(), v);
  if (it == visuals_.end()) return false;
  visuals_.erase(it);
  return true;
}

bool Frame::remove_light(const LightPtr& l) {
  auto it = std::find(lights_.begin(), lights_.end(), l);
  if (it == lights_.end()) return false;
  lights_.erase(it);
  return true;
}

}  // namespace vexor::rm
