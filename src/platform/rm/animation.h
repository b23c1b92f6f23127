// Key-frame animations of one frame: position, rotation and scale keys,
// linear or spline interpolated, open (held at the ends) or closed (looping
// over the span from the first key to the last). Animation sets group the
// animations of a loaded model and share one time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rm/frame.h"
#include "platform/rm/math.h"

namespace vexor::rm {

template <class T>
struct Key {
  float time = 0;
  T value{};
};

class Animation {
 public:
  bool closed = false;
  bool spline = false;  // positions and scales as Catmull-Rom splines; rotations always slerp

  // Keys are kept sorted by time; a key at the time of an existing one replaces it.
  void add_position_key(float time, Vec3 p);
  void add_rotation_key(float time, Quat q);
  void add_scale_key(float time, Vec3 s);
  // Whole-transform keys (as some files store them) are split into the three.
  void add_matrix_key(float time, const Mat4& m);
  // Removes every key (position, rotation and scale) at exactly `time`.
  void remove_keys_at(float time);
  const std::vector<Key<Vec3>>& position_keys() const { return positions_; }
  const std::vector<Key<Quat>>& rotation_keys() const { return rotations_; }
  const std::vector<Key<Vec3>>& scale_keys() const { return scales_; }

  // The frame driven; the animation does not keep it alive.
  void set_frame(const FramePtr& f) { frame_ = f; }
  FramePtr frame() const { return frame_.lock(); }
  // Name of the frame to drive, for animations loaded before their frame is known.
  std::string frame_name;

  Vec3 position_at(float time) const;
  Quat rotation_at(float time) const;
  Vec3 scale_at(float time) const;
  // Sets the frame's local transform to scale, then rotation, then position
  // at `time`; parts without keys keep the frame's current value.
  void set_time(float time) const;

 private:
  std::vector<Key<Vec3>> positions_;
  std::vector<Key<Quat>> rotations_;
  std::vector<Key<Vec3>> scales_;
  std::weak_ptr<Frame> frame_;
};

using AnimationPtr = std::shared_ptr<Animation>;

struct AnimationSet {
  std::string name;
  std::vector<AnimationPtr> animations;
  void set_time(float time) const {
    for (const AnimationPtr& a : animations) a->set_time(time);
  }
};

using AnimationSetPtr = std::shared_ptr<AnimationSet>;

}  // namespace vexor::rm
