// Frames: the scene graph. A frame has a local transform relative to its
// parent, children, visuals (meshes, decal textures, shadows, clipped
// visuals) and lights. A frame without a parent is a scene root and holds the
// scene's background and fog settings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/rm/colour.h"
#include "platform/rm/light.h"
#include "platform/rm/math.h"
#include "platform/rm/mesh.h"
#include "platform/rm/texture.h"

namespace vexor::rm {

class Frame;
class Shadow;
class ClippedVisual;
using FramePtr = std::shared_ptr<Frame>;

// Anything a frame can draw. A texture as a visual is a decal.
using Visual = std::variant<MeshPtr, TexturePtr, std::shared_ptr<Shadow>, std::shared_ptr<ClippedVisual>>;

// Traversal option bits.
inline constexpr uint32_t kTraverseRender = 1;
inline constexpr uint32_t kTraversePick = 2;

enum class SortMode : uint8_t { kFromParent, kFrontToBack, kBackToFront, kNone };
enum class ZBufferMode : uint8_t { kFromParent, kEnabled, kDisabled };
// Where faces under the frame take their diffuse colour from. A frame
// inherits its parent's choice (a root's inherited choice is the mesh).
enum class MaterialMode : uint8_t { kFromMesh, kFromParent, kFromFrame };

// Fields that replace the mesh's own when rendering the frame's visuals.
struct MaterialOverride {
  static constexpr uint32_t kDiffuse = 1, kAmbient = 2, kEmissive = 4, kSpecular = 8, kPower = 16;
  uint32_t flags = 0;
  Colour diffuse, ambient, emissive{0, 0, 0, 1}, specular{0, 0, 0, 1};
  float power = 0;
};

struct SceneSettings {
  Colour background{0, 0, 0, 1};
  bool fog = false;
  Colour fog_colour{0, 0, 0, 1};
  // Linear fog: none at fog_start, full at fog_end (camera distance).
  float fog_start = 1, fog_end = 100;
  float fog_density = 0;
};

class Frame : public std::enable_shared_from_this<Frame> {
 public:
  // A new frame under `parent`, or a new scene root.
  static FramePtr create(const FramePtr& parent = nullptr);
  ~Frame();

  // Moves `child` here from wherever it was, keeping its local transform.
  // Refused (false) when it would make a cycle.
  bool add_child(const FramePtr& child);
  bool remove_child(const FramePtr& child);
  const std::vector<FramePtr>& children() const { return children_; }
  Frame* parent() const { return parent_; }
  // The root of the hierarchy this frame is in.
  Frame* scene();
  const Frame* scene() const;

  // Transforms. A null reference means scene space: the space a root's own
  // transform (normally the identity) is given in.
  const Mat4& local() const { return local_; }
  void set_local(const Mat4& m) { local_ = m; }
  // This frame's space into scene space.
  Mat4 world() const;
  // This frame's space into `reference`'s space.
  Mat4 transform_to(const Frame* reference) const;
  Vec3 position(const Frame* reference) const;
  void set_position(const Frame* reference, Vec3 p);
  // Direction is the frame's z axis, up its y axis, both seen from `reference`.
  void orientation(const Frame* reference, Vec3& direction, Vec3& up) const;
  void set_orientation(const Frame* reference, Vec3 direction, Vec3 up);
  Quat quaternion(const Frame* reference) const;
  void set_quaternion(const Frame* reference, Quat q);
  // Turns the frame's z axis towards `target`, keeping its y axis as close
  // to the reference's y axis as it can.
  void look_at(const Frame& target, const Frame* reference);
  // A point in this frame's space to scene space, and back.
  Vec3 transform(Vec3 local_point) const;
  Vec3 inverse_transform(Vec3 world_point) const;
  // Box of every mesh of this frame and its descendants, in this frame's space.
  Box hierarchy_box() const;

  void add_visual(Visual v) { visuals_.push_back(std::move(v)); }
  bool remove_visual(const Visual& v);
  const std::vector<Visual>& visuals() const { return visuals_; }
  void add_light(LightPtr l) { lights_.push_back(std::move(l)); }
  bool remove_light(const LightPtr& l);
  const std::vector<LightPtr>& lights() const { return lights_; }

  std::string name;
  uint32_t traversal = kTraverseRender | kTraversePick;
  SortMode sort_mode = SortMode::kFromParent;
  ZBufferMode zbuffer = ZBufferMode::kFromParent;
  Colour colour;
  MaterialMode material_mode = MaterialMode::kFromParent;
  // Applies to this frame's visuals and to everything below it that has no
  // override of its own.
  std::optional<MaterialOverride> material_override;
  // Read on scene roots only.
  SceneSettings scene_settings;

 private:
  Frame() = default;
  Frame* parent_ = nullptr;
  std::vector<FramePtr> children_;
  std::vector<Visual> visuals_;
  std::vector<LightPtr> lights_;
  Mat4 local_;
};

}  // namespace vexor::rm
