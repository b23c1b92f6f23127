// Internal interfaces of the rasterizer: attribute planes, the span context
// handed to the specialised span loops, clipping and triangle set-up.
#pragma once

#include <array>
#include <cstdint>

#include "platform/raster/raster.h"

namespace vexor::raster::detail {

// Attributes interpolated across a triangle. kQ is 1/w (1 without
// perspective); kUQ and kVQ are u and v multiplied by it. Colours are 0..255.
enum Attr : int { kZ, kQ, kUQ, kVQ, kR, kG, kB, kA, kSR, kSG, kSB, kFog, kAttrCount };

// Each attribute as a plane over the screen: value at (x, y) in pixels is
// value + dx * (x - origin_x) + dy * (y - origin_y).
struct Planes {
  // All zero; set-up, which writes every field, skips the zeroing.
  Planes() : origin_x(0), origin_y(0), value{}, dx{}, dy{} {}
  struct Unset {};
  explicit Planes(Unset) {}
  float origin_x, origin_y;
  float value[kAttrCount];
  float dx[kAttrCount];
  float dy[kAttrCount];
  float at(int a, float x, float y) const {
    return value[a] + dx[a] * (x - origin_x) + dy[a] * (y - origin_y);
  }
};

// How the texture level is picked per block of pixels.
enum class LodMode : uint8_t { kBase, kNearestLevel, kTwoLevels };

// What stays fixed for a whole triangle.
struct SpanContext {
  uint8_t* colour = nullptr;  // first byte of row 0
  int colour_pitch = 0;       // bytes
  float* depth = nullptr;     // first value of row 0, null without a depth buffer
  int depth_pitch = 0;        // floats
  const Texture* texture = nullptr;
  LodMode lod = LodMode::kBase;
  int max_level = 0;
  bool perspective = true;
  uint32_t flat_colour = 0;    // 0xAARRGGBB, flat shading
  uint32_t flat_specular = 0;  // 0x00RRGGBB, flat shading (0 when specular is off)
  uint32_t fog_colour = 0;
  bool operator==(const SpanContext&) const = default;
};

// Pixels [x0, x1) of row y, x0 < x1.
struct SpanRow {
  int y, x0, x1;
};

// Draws the rows of one primitive, all under the same planes; returns the
// count of pixels written. Rows come in batches so that the span loop is
// entered once per batch rather than once per row.
using SpanFn = uint32_t (*)(const SpanContext&, const Planes&, const SpanRow* rows, int count);

// The batch form of a span loop that draws one row.
template <uint32_t (*kSpan)(const SpanContext&, const Planes&, int y, int x0, int x1)>
__attribute__((flatten)) uint32_t span_rows(const SpanContext& c, const Planes& p, const SpanRow* rows, int count) {
  uint32_t written = 0;
  for (int i = 0; i < count; ++i) written += kSpan(c, p, rows[i].y, rows[i].x0, rows[i].x1);
  return written;
}

// The span loop specialised for this state and surface format. The texture
// part of the state is read from `textured`/`filter_stage` as resolved by
// the caller (a filter that asks for mipmaps on a texture without them is
// resolved to its single-level form there).
struct SpanKey {
  bool depth_test = false, depth_write = false;
  int colour = 0;  // 0 flat, 1 Gouraud, 2 Gouraud with specular
  int sampler = 0;  // 0 none, 1 nearest, 2 bilinear, 3 nearest in two levels, 4 bilinear in two levels
  bool colour_key = false;
  bool blend = false, fog = false;
  bool rgb565 = false;
};
inline constexpr int kDepthModes = 4, kColourStages = 3, kTextureStages = 9;
inline constexpr int kSpanTableHalf = kDepthModes * kColourStages * kTextureStages * 2 * 2;
SpanFn select_span(const SpanKey& key);
// One-pixel loops, and the same in blocks of eight for each instruction set.
extern const std::array<SpanFn, kSpanTableHalf> kSpans565, kSpans8888;
extern const std::array<SpanFn, kSpanTableHalf> kSpans565Sse2, kSpans8888Sse2;
extern const std::array<SpanFn, kSpanTableHalf> kSpans565Avx2, kSpans8888Avx2;

// Which span loops select_span hands out. All give the same pixels. The
// default is the widest the processor runs; VEXOR_SIMD=scalar, sse2 or avx2
// in the environment lowers it (a level the processor lacks is not taken).
enum class SpanIsa : uint8_t { kScalar, kSse2, kAvx2 };
SpanIsa span_isa();
// Overrides the level for spans selected from now on (clamped to what the
// processor runs and the build has); returns the level in effect.
SpanIsa set_span_isa(SpanIsa isa);

// A vertex on its way through clipping: clip-space position and every
// attribute as a float (colours 0..255, fog 0..1), indexed by ClipField.
enum ClipField : int { kCx, kCy, kCz, kCw, kCr, kCg, kCb, kCa, kCsr, kCsg, kCsb, kCu, kCv, kCfog, kClipFields };
struct ClipPoint {
  float f[kClipFields];
};
inline constexpr int kMaxClipPolygon = 3 + 6 + kMaxClipPlanes;
// Clip-space extent kept by the guard band, in units of w: geometry up to
// this far outside the viewport is left to the scissor rather than clipped.
inline constexpr float kGuardBand = 4.0f;

// Clips a convex polygon in place; returns the new vertex count (0 when gone).
int clip_polygon(const RenderState& state, ClipPoint* points, int count, ClipPoint* scratch);
// Clips a segment; false when nothing is left.
bool clip_segment(const RenderState& state, ClipPoint* a, ClipPoint* b);

// A post-divide vertex in target pixels with attributes ready for the planes.
struct RasterPoint {
  float x, y;
  float attr[kAttrCount];
};

// Fills one triangle (already in target pixels) inside `scissor`; returns
// false when it was culled or had no area.
struct FillResult {
  bool drawn = false;
  uint32_t pixels = 0;
};
FillResult fill_triangle(const SpanContext& ctx, SpanFn span, const RasterPoint* v[3],
                         const display::Rect& scissor, CullMode cull);
// What fill_triangle decides before walking: false when the triangle is
// culled or has no area; else true with the rows [*top, *bottom] it covers
// inside `scissor` (none when *top > *bottom).
bool triangle_rows(const RasterPoint* v[3], const display::Rect& scissor, CullMode cull, int* top, int* bottom);
uint32_t draw_line_pixels(const SpanContext& ctx, SpanFn span, const RasterPoint& a,
                          const RasterPoint& b, const display::Rect& scissor);

}  // namespace vexor::raster::detail
