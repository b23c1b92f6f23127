// Viewports: a rectangle of a render target seen through a camera frame.
// The camera looks along its frame's z axis with y up; `field` is half the
// extent of the view, at distance `front`, across the viewport's shorter
// side. Depth runs from 0 at `front` to 1 at `back`.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/raster/raster.h"
#include "platform/rm/frame.h"
#include "platform/rm/math.h"
#include "platform/rm/vertex_cache.h"

namespace vexor::rm {

struct Pick {
  // From the scene root down to the frame holding the mesh hit.
  std::vector<const Frame*> path;
  MeshPtr mesh;
  int32_t face = -1;
  Vec3 position;  // scene space
  float distance = 0;
};

// Every mesh face under `root` that the ray meets, nearest first. Frames
// whose traversal options lack kTraversePick are skipped with everything
// below them. `direction` need not be unit length; distances are along the
// unit ray.
std::vector<Pick> ray_pick(const Frame& root, Vec3 origin, Vec3 direction);

// Device copies of the textures drawn, made once per texture and kept while
// the texture lives.
class TextureCache {
 public:
  // The device copy of `texture`; `has_alpha`, when given, is set true when
  // some texel other than the colour-keyed ones is not fully opaque, so that
  // drawing it needs blending.
  const raster::Texture* get(const TexturePtr& texture, bool* has_alpha = nullptr);

 private:
  struct Entry {
    std::weak_ptr<Texture> source;
    std::unique_ptr<raster::Texture> device;
    bool has_alpha = false;
  };
  std::map<const Texture*, Entry> entries_;
};

// Device-wide render modes. Dithering, antialiasing and the state-change
// hint are kept for whoever asks; the software rasterizer draws the same
// picture with or without them.
struct RenderModes {
  // Translucent faces drawn farthest first; else in the order they come.
  bool sorted_transparency = true;
  // Highlights seen from the eye point; else from infinitely far along the
  // camera's view, the same at every vertex.
  bool view_dependent_specular = true;
  bool dithering = true;
  bool antialias = false;
  bool states_kept = false;
};

// What drawing needs beyond the viewport: the rasterizer, the device copies
// of textures, the texture filtering setting and the render modes, and room
// for per-vertex work kept from frame to frame.
struct RenderDevice {
  raster::Rasterizer* rasterizer = nullptr;
  TextureCache textures;
  raster::Filter filter = raster::Filter::kNearest;
  RenderModes modes;
  VertexCache vertices;
};

class Viewport {
 public:
  Viewport(FramePtr camera, int left, int top, int width, int height)
      : camera_(std::move(camera)), left_(left), top_(top), width_(width), height_(height) {}

  const FramePtr& camera() const { return camera_; }
  void set_camera(FramePtr c) { camera_ = std::move(c); }
  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Values at or below zero (and a back not beyond the front) are refused.
  bool set_front(float f);
  bool set_back(float b);
  bool set_field(float f);
  float front() const { return front_; }
  float back() const { return back_; }
  float field() const { return field_; }

  // Scene space to camera space, and camera space to clip space.
  Mat4 view() const;
  Mat4 projection() const;
  // A scene-space point to the screen: (x w, y w, z w, w) with x, y in
  // pixels of the target, z the depth and w the distance along the view.
  Vec4 transform(Vec3 point) const;
  // A screen point (x, y in pixels, z depth, all times w) back to the scene.
  Vec3 inverse_transform(Vec4 screen) const;
  // Picks along the ray from the camera through pixel (x, y).
  std::vector<Pick> pick(const Frame& root, float x, float y) const;

  raster::Viewport raster_viewport() const;
  void clear_depth(RenderDevice& device) const;
  // Draws every visible visual of the scene under `root`, lit by the
  // scene's lights, with the scene's fog. Translucent faces are drawn last,
  // farthest first.
  void render(const Frame& root, RenderDevice& device) const;

 private:
  FramePtr camera_;
  int left_, top_, width_, height_;
  float front_ = 1, back_ = 100, field_ = 0.5f;
};

}  // namespace vexor::rm
