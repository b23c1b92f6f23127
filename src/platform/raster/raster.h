// The software rasterizer: draws clipped, lit triangles and lines into a
// display surface with a depth buffer. This is the only header the scene graph
// needs; everything else under platform/raster is internal.
//
// Pipeline, in order:
//   1. The caller hands vertices in homogeneous clip space (after the
//      projection matrix, before the divide by w). The visible volume is
//        -w <= x <= w,   -w <= y <= w,   0 <= z <= w
//      (z = 0 at the near plane, z = w at the far plane; y points up).
//   2. The rasterizer clips against the near and far planes, up to six user
//      planes and a guard band around the viewport, interpolating every vertex
//      attribute linearly in clip space.
//   3. It divides by w and maps to the viewport: screen x = left + (x/w + 1) *
//      width / 2, screen y = top + (1 - y/w) * height / 2, depth = z/w mapped to
//      [min_depth, max_depth]. Pixels outside the viewport are never touched.
//   4. Triangles are culled by screen winding, then filled with a top-left fill
//      rule at 1/16-pixel precision: a pixel is drawn when its centre lies
//      inside, or exactly on a top or left edge. Two triangles sharing an edge
//      therefore never both draw, nor both miss, a pixel on it.
//   5. Per pixel: depth test (less or equal), texture sample, colour-key test,
//      modulate by the diffuse colour, add specular, fog, blend, write.
//
// Everything is computed in a fixed order of float and integer operations
// (no fused multiply-add, no libm calls in the pixel path), so the same input
// gives the same pixels on every x86-64 machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/display/surface.h"

namespace vexor::raster {

// ---------------------------------------------------------------- targets

// One float per pixel, 0 = near, 1 = far. Cleared to 1.
class DepthBuffer {
 public:
  DepthBuffer(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  float* row(int y) { return values_.data() + static_cast<size_t>(y) * width_; }
  const float* row(int y) const { return values_.data() + static_cast<size_t>(y) * width_; }
  float at(int x, int y) const { return row(y)[x]; }
  void clear(const display::Rect& area, float depth = 1.0f);
  void clear(float depth = 1.0f) { clear({0, 0, width_, height_}, depth); }

 private:
  int width_, height_;
  std::vector<float> values_;
};

// The colour surface and its depth buffer (same size). The depth buffer may be
// null when nothing drawn uses depth testing or writing.
struct RenderTarget {
  display::Surface* colour = nullptr;
  DepthBuffer* depth = nullptr;
};

// The rectangle of the target that clip space maps onto, in pixels. It is
// also the scissor: nothing outside it is drawn or cleared.
struct Viewport {
  int left = 0, top = 0, width = 0, height = 0;
  float min_depth = 0.0f, max_depth = 1.0f;
};

// ---------------------------------------------------------------- textures

inline constexpr int kMaxTextureSize = 2048;

struct TextureOptions {
  bool mipmaps = true;  // build the chain down to 1x1 by 2x2 box filtering
  // Texels whose RGB equals this (alpha ignored) become transparent: alpha 0
  // and colour 0. Drawn with RenderState::colour_key they are discarded.
  std::optional<uint32_t> colour_key;
};

// A 32-bit ARGB image (0xAARRGGBB) with its mip chain. Sizes are powers of
// two from 1 to kMaxTextureSize; an image of another size is resampled
// (nearest texel) up to the next power of two, or down to the maximum, so that
// texture coordinates keep their meaning. Coordinates wrap (repeat).
class Texture {
 public:
  // `pixels` holds width * height texels, rows top to bottom. Null (with a
  // message) when a size is below 1 or the pixel count does not match.
  static std::unique_ptr<Texture> create(std::span<const uint32_t> pixels, int width, int height,
                                         const TextureOptions& options, std::string* error);

  int width() const { return levels_[0].width; }
  int height() const { return levels_[0].height; }
  int level_count() const { return static_cast<int>(levels_.size()); }
  bool has_colour_key() const { return keyed_; }

  struct Level {
    int width, height;
    int width_shift, height_shift;  // log2 of the size
    std::vector<uint32_t> texels;
  };
  const Level& level(int i) const { return levels_[i]; }

 private:
  Texture() = default;
  std::vector<Level> levels_;
  bool keyed_ = false;
};

// ---------------------------------------------------------------- state

enum class ShadeMode : uint8_t {
  kFlat,       // every pixel takes the first vertex's diffuse and specular
  kGouraud,    // colours interpolated across the triangle
  kWireframe,  // the three edges as one-pixel lines, colours interpolated
};

// The six texture filtering settings, numbered as the engine setting.
enum class Filter : uint8_t {
  kNearest = 0,           // nearest texel of the full-size image
  kNearestMip = 1,        // nearest texel of the nearest mip level
  kLinearMipNearest = 2,  // bilinear within the nearest mip level
  kLinear = 3,            // bilinear within the full-size image
  kNearestMipLinear = 4,  // nearest texel in the two nearest levels, blended
  kLinearMipLinear = 5,   // bilinear in the two nearest levels, blended
};
inline constexpr int kFilterCount = 6;

// Which screen winding is discarded (screen y points down).
enum class CullMode : uint8_t { kNone, kClockwise, kCounterClockwise };

enum class FogMode : uint8_t {
  kNone,
  kLinear,  // factor from each vertex's w (the view-space depth for a perspective projection)
  kVertex,  // factor given by the caller in ClipVertex::fog
};

struct Fog {
  FogMode mode = FogMode::kNone;
  float start = 0.0f, end = 1.0f;  // linear: no fog at w <= start, full fog at w >= end
  uint32_t colour = 0;              // 0xXXRRGGBB
};

inline constexpr int kMaxClipPlanes = 6;

// A user clip plane in clip space: points with a*x + b*y + c*z + d*w >= 0
// are kept. A world-space plane reaches clip space through the inverse
// transpose of the world-to-clip matrix.
struct ClipPlane {
  float a = 0, b = 0, c = 0, d = 0;
};

struct RenderState {
  ShadeMode shade = ShadeMode::kGouraud;
  CullMode cull = CullMode::kCounterClockwise;
  bool depth_test = true;   // keep a pixel when its depth <= the stored one
  bool depth_write = true;  // store the depth of every pixel drawn
  const Texture* texture = nullptr;  // null: untextured
  Filter filter = Filter::kNearest;
  bool mipmaps = true;      // false: the mip filters behave as their level-0 forms
  bool perspective = true;  // false: texture coordinates interpolated in screen space
  bool colour_key = false;  // discard texels whose (filtered) alpha is below 128
  // Translucency: colour = source * a + destination * (1 - a) with
  // a = diffuse alpha * texel alpha. Off: alpha is ignored.
  bool blend = false;
  bool specular = false;  // add the interpolated specular colour after texturing
  Fog fog;
  int clip_plane_count = 0;
  ClipPlane clip_planes[kMaxClipPlanes];
};

// ---------------------------------------------------------------- vertices

struct ClipVertex {
  float x = 0, y = 0, z = 0, w = 1;  // homogeneous clip space
  uint32_t diffuse = 0xFFFFFFFF;     // 0xAARRGGBB
  uint32_t specular = 0;             // 0x00RRGGBB, used with RenderState::specular
  float u = 0, v = 0;                // texture coordinates: 0..1 spans the image once
  float fog = 1;                     // FogMode::kVertex: 1 = clear, 0 = fog colour
};

// A vertex already divided and mapped: x, y in pixels of the target (pixel
// centres at +0.5), z in depth-buffer units, rhw = 1/w (1 when no perspective).
struct ScreenVertex {
  float x = 0, y = 0, z = 0, rhw = 1;
  uint32_t diffuse = 0xFFFFFFFF;
  uint32_t specular = 0;
  float u = 0, v = 0;
  float fog = 1;  // 1 = clear, 0 = fog colour (any fog mode other than kNone)
};

// ---------------------------------------------------------------- drawing

struct PreparedVertex;  // front.h
struct CornerColours;   // front.h

struct RasterStats {
  uint64_t triangles_submitted = 0;
  uint64_t triangles_drawn = 0;  // after clipping and culling (a clipped one counts once)
  uint64_t pixels_written = 0;
};

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // The viewport is clamped to the target's bounds.
  void set_target(const RenderTarget& target);
  void set_viewport(const Viewport& viewport);
  void set_state(const RenderState& state);
  const RenderState& state() const { return state_; }
  const Viewport& viewport() const { return viewport_; }

  // Clears the viewport rectangle: colour (0xXXRRGGBB) and/or depth.
  void clear_colour(uint32_t xrgb);
  void clear_depth(float depth = 1.0f);

  void draw_triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  // The same as draw_triangle of the ClipVertex corners these were prepared
  // from, with these colours; they must have been prepared under the current
  // state's clip planes, perspective and fog and the current viewport.
  void draw_triangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                     const CornerColours& colours);
  // Triangles of three indexes each into `vertices`; indexes out of range skip the triangle.
  void draw_indexed(std::span<const ClipVertex> vertices, std::span<const uint16_t> indexes);
  void draw_line(const ClipVertex& a, const ClipVertex& b);

  // Already-projected geometry: no clipping other than the viewport scissor.
  void draw_screen_triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);

  // Between begin_batch and end_batch, triangles and lines are queued after
  // clipping and projection, and drawn at end_batch by raster_threads()
  // threads, each taking whole horizontal bands of the target in the order
  // the primitives came: the pixels are those drawing them one by one gives.
  // Clearing, a new target and the rasterizer's end draw the queue first.
  // With one thread a batch draws as it goes. Textures named by the queued
  // states must live until the queue is drawn; pixels_written counts queued
  // pixels once they are drawn.
  void begin_batch();
  void end_batch();

  const RasterStats& stats() const { return stats_; }
  void reset_stats() { stats_ = {}; }

 private:
  struct Impl;
  // Resolves the span state when it changed and takes the flat colours of
  // the primitive from its first vertex.
  Impl& begin_primitive(uint32_t diffuse, uint32_t specular);
  // One segment, clipped and projected, drawn with the current span state.
  void stroke(const ClipVertex& a, const ClipVertex& b);
  // A wire-frame triangle: culled by its projected winding, then its edges stroked.
  void wire_triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  void draw_queued();

  std::unique_ptr<Impl> impl_;
  RenderTarget target_;
  Viewport viewport_;
  RenderState state_;
  RasterStats stats_;
};

// How many threads draw a batch: the processor count, or
// VEXOR_RASTER_THREADS=N from the environment, until set_raster_threads
// changes it (0 goes back to that default). At least 1, at most
// kMaxRasterThreads.
inline constexpr int kMaxRasterThreads = 16;
int raster_threads();
void set_raster_threads(int threads);

// ---------------------------------------------------------------- translucency

// Collects translucent triangles while the opaque ones are drawn, then draws
// them farthest first. Distance is the mean w of the three vertices; equal
// distances keep submission order. The texture each state names must outlive
// the flush.
class TranslucentQueue {
 public:
  void add(const RenderState& state, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  size_t size() const { return items_.size(); }
  // Draws every queued triangle with its own state, back to front when
  // `sorted` and in the order added otherwise, restores the rasterizer's
  // previous state and empties the queue.
  void flush(Rasterizer& rasterizer, bool sorted = true);

 private:
  struct Item {
    float distance;
    uint32_t state_index;
    ClipVertex v[3];
  };
  std::vector<RenderState> states_;
  std::vector<Item> items_;
};

}  // namespace vexor::raster
