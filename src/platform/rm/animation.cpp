/*
 * Keeps per-channel key tracks sorted by time and samples them: locate maps a time to the two keys
 * around it and a fraction, first wrapping the time into the track's span on a closed track.
 * Positions and scales are then lerped or Catmull-Rom interpolated, rotations slerped. set_time
 * composes scale, rotation and position into the local matrix of the driven frame.
 */
#include "platform/rm/animation.h"

#include <algorithm>
#include <cmath>

namespace vexor::rm {

namespace {

template <class T>
void insert_key(std::vector<Key<T>>& keys, float time, T value) {
  // Binary search for the first key not earlier than time keeps the vector sorted; an exact time
  // match overwrites that key instead of inserting.
  auto it = std::lower_bound(keys.begin(), keys.end(), time, [](const Key<T>& k, float t) { return k.time < t; });
  if (it != keys.end() && it->time == time)
    it->value = value;
  else
    keys.insert(it, {time, value});
}

// Where `time` falls: keys i and i + 1 (wrapping to 0 on a closed track)
// and the fraction between them.
struct Segment {
  size_t i = 0, j = 0;
  float t = 0;
};

template <class T>
Segment locate(const std::vector<Key<T>>& keys, float time, bool closed) {
  const float first = keys.front().time, last = keys.back().time;
  const float span = last - first;
  if (closed && span > 0) {
    // Example: first 1, last 5, time 11 gives fmod(10, 4) = 2, then 3; time -1 gives -2 + 4 = 2,
    // then 3.
    time = std::fmod(time - first, span);
    if (time < 0) time += span;
    time += first;
  }
  // Times at or before the first key, and on an open track at or after the last, collapse to one
  // end key; a single key or a zero span always lands here.
  if (time <= first) return {0, 0, 0};
  if (time >= last) return {keys.size() - 1, keys.size() - 1, 0};
  // upper_bound gives the first key later than time; the key before it starts the segment, so i +
  // 1 is in range here.
  size_t i = size_t(std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Key<T>& k) { return t < k.time; }) -
                    keys.begin()) - 1;
  const float dt = keys[i + 1].time - keys[i].time;
  // A zero gap between keys gives fraction 0.
  return {i, i + 1, dt > 0 ? (time - keys[i].time) / dt : 0};
}

template <class T>
void erase_key(std::vector<Key<T>>& keys, float time) {
  std::erase_if(keys, [time](const Key<T>& k) { return k.time == time; });
}

Vec3 catmull_rom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

Vec3 vector_at(const std::vector<Key<Vec3>>& keys, float time, bool closed, bool spline) {
  const Segment s = locate(keys, time, closed);
  if (s.i == s.j) return keys[s.i].value;
  if (!spline) return lerp(keys[s.i].value, keys[s.j].value, s.t);
  // Neighbours beyond the ends: the looped keys on a closed track (its last
  // key stands for the same moment as its first), else the end key repeated.
  const size_t n = keys.size();
  // Example with 5 keys on a closed track: the period is 4, so index -1 maps to 3 and index 5 to
  // 1, and key 4 is never picked because it repeats key 0.
  auto at = [&](int64_t k) -> Vec3 {
    if (closed && n > 2) {
      const int64_t period = int64_t(n) - 1;
      k = ((k % period) + period) % period;
    }
    return keys[size_t(std::clamp<int64_t>(k, 0, int64_t(n) - 1))].value;
  };
  const int64_t i = int64_t(s.i);
  return catmull_rom(at(i - 1), at(i), at(i + 1), at(i + 2), s.t);
}

}  // namespace

void Animation::add_position_key(float time, Vec3 p) { insert_key(positions_, time, p); }
void Animation::add_rotation_key(float time, Quat q) { insert_key(rotations_, time, quat_normalise(q)); }
void Animation::add_scale_key(float time, Vec3 s) { insert_key(scales_, time, s); }

void Animation::add_matrix_key(float time, const Mat4& m) {
  // Scale is the length of each basis row and position is row 3.
  add_scale_key(time, {modulus(m.row(0)), modulus(m.row(1)), modulus(m.row(2))});
  add_rotation_key(time, quat_from_matrix(m));
  add_position_key(time, m.row(3));
}

void Animation::remove_keys_at(float time) {
  erase_key(positions_, time);
  erase_key(rotations_, time);
  erase_key(scales_, time);
}

Vec3 Animation::position_at(float time) const {
  return positions_.empty() ? Vec3{} : vector_at(positions_, time, closed, spline);
}

Vec3 Animation::scale_at(float time) const {
  return scales_.empty() ? Vec3{1, 1, 1} : vector_at(scales_, time, closed, spline);
}

Quat Animation::rotation_at(float time) const {
  if (rotations_.empty()) return {};
  const Segment s = locate(rotations_, time, closed);
  if (s.i == s.j) return rotations_[s.i].value;
  return quat_slerp(rotations_[s.i].value, rotations_[s.j].value, s.t);
}

void Animation::set_time(float time) const {
  const FramePtr f = frame_.lock();
  if (!f) return;
  const Mat4& now = f->local();
  // Channels without keys are read back from the current local matrix, so they survive the
  // rebuild.
  const Vec3 scale = scales_.empty() ? Vec3{modulus(now.row(0)), modulus(now.row(1)), modulus(now.row(2))}
                                     : scale_at(time);
  const Quat rotation = rotations_.empty() ? quat_from_matrix(now) : rotation_at(time);
  const Vec3 position = positions_.empty() ? now.row(3) : position_at(time);
  Mat4 m = Mat4::scaling(scale) * Mat4::rotation(rotation);
  m.set_row(3, position);
  f->set_local(m);
}

}  // namespace vexor::rm
