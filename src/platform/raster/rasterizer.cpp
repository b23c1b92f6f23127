// The rasterizer's front: state resolution, clipping, projection to the
// viewport and hand-off to triangle set-up or line drawing.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/raster/front.h"
#include "platform/raster/band_queue.h"
#include "platform/raster/clip_codes.h"
#include "platform/raster/raster_internal.h"
#include "platform/raster/triangle_setup.h"

namespace vexor::raster {

using detail::ClipPoint;
using detail::RasterPoint;

struct Rasterizer::Impl {
  bool dirty = true;
  detail::SpanContext ctx;
  detail::SpanFn span = nullptr;
  uint8_t planes = detail::kAllPlanes;  // the plane groups `span` reads
  display::Rect scissor;
  ClipPoint polygon[detail::kMaxClipPolygon];
  ClipPoint scratch[detail::kMaxClipPolygon];
  Stages stages = Stages::kAll;
  bool batching = false;
  int threads = 1;
  detail::BandQueue queue;

  void prepare(const RenderTarget& target, const Viewport& vp, const RenderState& s);
  // Fills a triangle of snapped corners, or queues it in a batch; true when
  // it counts as drawn (not culled, with area).
  bool fill_one(const RasterPoint* tri[3], const detail::GridCorners& grid, CullMode cull, RasterStats& stats) {
    if (batching) {
      int top = 0, bottom = -1;
      if (!detail::grid_rows(grid, scissor, cull, &top, &bottom)) return false;
      queue.add_triangle(ctx, span, planes, tri, grid, scissor, cull, top, bottom);
      return true;
    }
    const detail::FillResult r = detail::fill_grid_triangle(ctx, span, planes, tri, grid, scissor, cull);
    stats.pixels_written += r.pixels;
    return r.drawn;
  }
  // Projects the first n corners of `polygon` and fills them as a fan;
  // nothing when a corner is at or behind the eye.
  void project_fill(const RenderState& s, const Viewport& vp, int n, RasterStats& stats);
  // Fills the fan of n projected corners; it counts as drawn once.
  void fill_fan(const RasterPoint* points, int n, CullMode cull, RasterStats& stats);
};

namespace {

bool mip_filter(Filter f) {
  return f == Filter::kNearestMip || f == Filter::kLinearMipNearest || f == Filter::kNearestMipLinear ||
         f == Filter::kLinearMipLinear;
}

// Filter setting to sampler (see SpanKey) and level choice; the two-level
// filters fall back to their one-level forms on a texture without mipmaps.
void resolve_filter(Filter f, bool mips, int* sampler, detail::LodMode* lod) {
  static constexpr int kSingle[kFilterCount] = {1, 1, 2, 2, 1, 2};
  static constexpr int kWithMips[kFilterCount] = {1, 1, 2, 2, 3, 4};
  const int i = std::clamp(static_cast<int>(f), 0, kFilterCount - 1);
  *sampler = mips ? kWithMips[i] : kSingle[i];
  *lod = !mips || !mip_filter(f) ? detail::LodMode::kBase
         : (f == Filter::kNearestMipLinear || f == Filter::kLinearMipLinear) ? detail::LodMode::kTwoLevels
                                                                               : detail::LodMode::kNearestLevel;
}

float fog_factor(const Fog& fog, const ClipVertex& v) {
  if (fog.mode == FogMode::kVertex) return std::clamp(v.fog, 0.0f, 1.0f);
  if (fog.mode != FogMode::kLinear) return 1.0f;
  if (!(fog.end > fog.start)) return v.w < fog.end ? 1.0f : 0.0f;
  return std::clamp((fog.end - v.w) / (fog.end - fog.start), 0.0f, 1.0f);
}

float channel(uint32_t c, int shift) { return static_cast<float>((c >> shift) & 255); }

// Red, green, blue and alpha of the diffuse colour, then red, green and blue
// of the specular one, in the order both ClipPoint and RasterPoint keep them.
inline void colour_fields(uint32_t diffuse, uint32_t specular, float* out) {
  out[0] = channel(diffuse, 16), out[1] = channel(diffuse, 8), out[2] = channel(diffuse, 0);
  out[3] = channel(diffuse, 24);
  out[4] = channel(specular, 16), out[5] = channel(specular, 8), out[6] = channel(specular, 0);
}
static_assert(detail::kCsb - detail::kCr == 6 && detail::kSB - detail::kR == 6);

// colour_fields for a raster point, both colours at once: the bytes widened
// in vector lanes and converted together (each 0-255, exact as a float, the
// same values one by one would give). The specular lane past blue lands on
// the fog plane, which the caller writes afterwards.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Shorts8 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));
inline void colour_planes(uint32_t diffuse, uint32_t specular, float* attr) {
  static_assert(detail::kSR == detail::kR + 4 && detail::kFog == detail::kSR + 3);
  const Ints4 packed{static_cast<int32_t>(diffuse), static_cast<int32_t>(specular), 0, 0};
  // Bytes widened to words, then to double words, with zeros interleaved.
  const Bytes16 bytes = std::bit_cast<Bytes16>(packed), zero8{};
  const Shorts8 words = std::bit_cast<Shorts8>(
      __builtin_shufflevector(bytes, zero8, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  const Shorts8 zero16{};
  const Ints4 d = std::bit_cast<Ints4>(__builtin_shufflevector(words, zero16, 0, 8, 1, 9, 2, 10, 3, 11));
  const Ints4 sp = std::bit_cast<Ints4>(__builtin_shufflevector(words, zero16, 4, 12, 5, 13, 6, 14, 7, 15));
  // Blue, green, red, alpha in the word; red, green, blue, alpha in planes.
  const Floats4 fd = __builtin_convertvector(__builtin_shufflevector(d, d, 2, 1, 0, 3), Floats4);
  const Floats4 fs = __builtin_convertvector(__builtin_shufflevector(sp, sp, 2, 1, 0, 3), Floats4);
  std::memcpy(attr + detail::kR, &fd, sizeof fd);
  std::memcpy(attr + detail::kSR, &fs, sizeof fs);
}

ClipPoint to_clip_point(const RenderState& s, const ClipVertex& v) {
  using namespace detail;
  ClipPoint p;
  p.f[kCx] = v.x, p.f[kCy] = v.y, p.f[kCz] = v.z, p.f[kCw] = v.w;
  colour_fields(v.diffuse, v.specular, &p.f[kCr]);
  p.f[kCu] = v.u, p.f[kCv] = v.v;
  p.f[kCfog] = fog_factor(s.fog, v);
  return p;
}

// The same point from a prepared vertex; the fog factor was taken then.
ClipPoint to_clip_point(const PreparedVertex& v, uint32_t diffuse, uint32_t specular) {
  using namespace detail;
  ClipPoint p;
  p.f[kCx] = v.x, p.f[kCy] = v.y, p.f[kCz] = v.z, p.f[kCw] = v.w;
  colour_fields(diffuse, specular, &p.f[kCr]);
  p.f[kCu] = v.u, p.f[kCv] = v.v;
  p.f[kCfog] = v.fog;
  return p;
}

ClipVertex to_clip_vertex(const PreparedVertex& v, uint32_t diffuse, uint32_t specular) {
  ClipVertex c;
  c.x = v.x, c.y = v.y, c.z = v.z, c.w = v.w;
  c.diffuse = diffuse;
  c.specular = specular;
  c.u = v.u, c.v = v.v;
  c.fog = v.fog;  // under the same state, the factor of a factor is itself
  return c;
}

// Screen position of a clip-space point with 1/w = inv. Triangle set-up
// snaps exactly these values, so the early culling test must use them too.
inline void to_screen(const Viewport& vp, float x, float y, float inv, float* sx, float* sy) {
  const float half_w = static_cast<float>(vp.width) * 0.5f, half_h = static_cast<float>(vp.height) * 0.5f;
  *sx = static_cast<float>(vp.left) + (x * inv + 1.0f) * half_w;
  *sy = static_cast<float>(vp.top) + (1.0f - y * inv) * half_h;
}

// What projection takes from the position and texture coordinates.
struct Placed {
  float x, y, z, q, uq, vq;
};

// Divide by w and map onto the viewport; false for a point at or behind the eye.
inline bool place(const Viewport& vp, bool perspective, float x, float y, float z, float w, float u, float v,
                  Placed* p) {
  if (!(w > 0.0f)) return false;
  const float inv = 1.0f / w;
  to_screen(vp, x, y, inv, &p->x, &p->y);
  const float q = perspective ? inv : 1.0f;
  p->z = vp.min_depth + z * inv * (vp.max_depth - vp.min_depth);
  p->q = q;
  p->uq = u * q;
  p->vq = v * q;
  return true;
}

bool project(const Viewport& vp, bool perspective, const ClipPoint& c, RasterPoint* r) {
  using namespace detail;
  Placed p;
  if (!place(vp, perspective, c.f[kCx], c.f[kCy], c.f[kCz], c.f[kCw], c.f[kCu], c.f[kCv], &p)) return false;
  r->x = p.x, r->y = p.y;
  r->attr[kZ] = p.z, r->attr[kQ] = p.q, r->attr[kUQ] = p.uq, r->attr[kVQ] = p.vq;
  r->attr[kR] = c.f[kCr], r->attr[kG] = c.f[kCg], r->attr[kB] = c.f[kCb], r->attr[kA] = c.f[kCa];
  r->attr[kSR] = c.f[kCsr], r->attr[kSG] = c.f[kCsg], r->attr[kSB] = c.f[kCsb];
  r->attr[kFog] = c.f[kCfog] * 255.0f;
  return true;
}

// A screen coordinate on the 1/16-pixel grid of triangle set-up; false
// beyond the coordinates set-up accepts.
inline bool snap(float f, int32_t* out) {
  constexpr float kSubPixels = 16.0f, kLimit = 1 << 20;
  if (!(f > -kLimit && f < kLimit)) return false;
  *out = static_cast<int32_t>(std::floor(f * kSubPixels + 0.5f));
  return true;
}

// Twice the signed area of a triangle of snapped corners (positive:
// clockwise on the screen).
inline int64_t snapped_area(const int32_t X[3], const int32_t Y[3]) {
  return (int64_t{X[1]} - X[0]) * (int64_t{Y[2]} - Y[0]) - (int64_t{X[2]} - X[0]) * (int64_t{Y[1]} - Y[0]);
}

// Twice the signed area after snapping the corners as set-up does; nullopt
// when a corner is beyond the coordinates set-up accepts.
std::optional<int64_t> snapped_area(const float x[3], const float y[3]) {
  int32_t X[3], Y[3];
  for (int i = 0; i < 3; ++i)
    if (!snap(x[i], &X[i]) || !snap(y[i], &Y[i])) return std::nullopt;
  return snapped_area(X, Y);
}

// The decision draws_nothing takes once a triangle is known to lie inside
// every clip plane and in front of the eye.
bool culled_or_flat(CullMode cull, int64_t area2) {
  return area2 == 0 || (cull == CullMode::kClockwise && area2 > 0) || (cull == CullMode::kCounterClockwise && area2 < 0);
}

uint32_t outcode(const RenderState& s, const ClipVertex& v) { return detail::outcode(s, v.x, v.y, v.z, v.w); }

std::atomic<Stages> g_stages{Stages::kAll};



// Stands in for the span loop when a measurement leaves the pixels out.
uint32_t no_span(const detail::SpanContext&, const detail::Planes&, const detail::SpanRow* rows, int count) {
  uint32_t pixels = 0;
  for (int i = 0; i < count; ++i) pixels += static_cast<uint32_t>(rows[i].x1 - rows[i].x0);
  return pixels;
}

}  // namespace

Rasterizer::Rasterizer() : impl_(std::make_unique<Impl>()) {}
Rasterizer::~Rasterizer() { draw_queued(); }

void Rasterizer::draw_queued() {
  if (!impl_->queue.empty()) stats_.pixels_written += impl_->queue.draw(impl_->threads);
}

void Rasterizer::begin_batch() {
  impl_->threads = raster_threads();
  impl_->batching = impl_->threads > 1;
  impl_->queue.set_threads(impl_->threads);
}

void Rasterizer::end_batch() {
  draw_queued();
  impl_->batching = false;
}

void Rasterizer::set_target(const RenderTarget& target) {
  draw_queued();  // the queue draws into the old target
  target_ = target;
  if (target_.depth && target_.colour &&
      (target_.depth->width() != target_.colour->width() || target_.depth->height() != target_.colour->height()))
    target_.depth = nullptr;  // a mismatched depth buffer is not used
  impl_->dirty = true;
}

void Rasterizer::set_viewport(const Viewport& viewport) {
  viewport_ = viewport;
  impl_->dirty = true;
}

void Rasterizer::set_state(const RenderState& state) {
  state_ = state;
  impl_->dirty = true;
}

// Recomputes everything that depends on target, viewport and state.
void Rasterizer::Impl::prepare(const RenderTarget& target, const Viewport& vp, const RenderState& s) {
  Impl& m = *this;
  m.dirty = false;
  display::Surface& surface = *target.colour;
  m.scissor = {std::max(vp.left, 0), std::max(vp.top, 0), std::min(vp.left + vp.width, surface.width()),
               std::min(vp.top + vp.height, surface.height())};
  detail::SpanContext& c = m.ctx;
  c = {};
  c.colour = surface.row(0);
  c.colour_pitch = surface.pitch();
  if (target.depth) {
    c.depth = target.depth->row(0);
    c.depth_pitch = target.depth->width();
  }
  c.perspective = s.perspective;
  c.fog_colour = s.fog.colour;
  detail::SpanKey key;
  key.depth_test = s.depth_test && target.depth;
  key.depth_write = s.depth_write && target.depth;
  key.colour = s.shade == ShadeMode::kFlat ? 0 : s.specular ? 2 : 1;
  if (s.texture) {
    const bool mips = s.mipmaps && s.texture->level_count() > 1;
    resolve_filter(s.filter, mips, &key.sampler, &c.lod);
    c.texture = s.texture;
    c.max_level = mips ? s.texture->level_count() - 1 : 0;
    key.colour_key = s.colour_key;
  }
  key.blend = s.blend;
  key.fog = s.fog.mode != FogMode::kNone;
  key.rgb565 = surface.format() == display::PixelFormat::kRgb565;
  m.span = detail::select_span(key);
  m.planes = detail::planes_read(key);
}

void Rasterizer::clear_colour(uint32_t xrgb) {
  if (!target_.colour) return;
  if (impl_->dirty) impl_->prepare(target_, viewport_, state_);
  draw_queued();
  target_.colour->fill(impl_->scissor, xrgb);
}

void Rasterizer::clear_depth(float depth) {
  if (!target_.colour || !target_.depth) return;
  if (impl_->dirty) impl_->prepare(target_, viewport_, state_);
  draw_queued();
  target_.depth->clear(impl_->scissor, depth);
}

Rasterizer::Impl& Rasterizer::begin_primitive(uint32_t diffuse, uint32_t specular) {
  const Stages stages = g_stages.load(std::memory_order_relaxed);
  if (stages != impl_->stages) {
    impl_->stages = stages;
    impl_->dirty = true;  // the span loop is chosen again
  }
  if (impl_->dirty) impl_->prepare(target_, viewport_, state_);
  if (stages == Stages::kNoSpans) impl_->span = no_span;
  impl_->ctx.flat_colour = diffuse;
  impl_->ctx.flat_specular = state_.specular ? specular : 0;
  return *impl_;
}

void Rasterizer::stroke(const ClipVertex& a, const ClipVertex& b) {
  ClipPoint s = to_clip_point(state_, a), e = to_clip_point(state_, b);
  RasterPoint rs, re;
  if (!detail::clip_segment(state_, &s, &e) || !project(viewport_, state_.perspective, s, &rs) ||
      !project(viewport_, state_.perspective, e, &re))
    return;
  if (impl_->batching) impl_->queue.add_line(impl_->ctx, impl_->span, rs, re, impl_->scissor);
  else stats_.pixels_written += detail::draw_line_pixels(impl_->ctx, impl_->span, rs, re, impl_->scissor);
}

void Rasterizer::wire_triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  // Cull by the projected winding when all three lie in front of the eye.
  RasterPoint p[3];
  if (state_.cull != CullMode::kNone && project(viewport_, true, to_clip_point(state_, a), &p[0]) &&
      project(viewport_, true, to_clip_point(state_, b), &p[1]) &&
      project(viewport_, true, to_clip_point(state_, c), &p[2])) {
    const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if ((state_.cull == CullMode::kClockwise && area > 0) || (state_.cull == CullMode::kCounterClockwise && area < 0))
      return;
  }
  ++stats_.triangles_drawn;
  stroke(a, b);
  stroke(b, c);
  stroke(c, a);
}

void Rasterizer::Impl::project_fill(const RenderState& s, const Viewport& vp, int n, RasterStats& stats) {
  RasterPoint points[detail::kMaxClipPolygon];
  for (int i = 0; i < n; ++i)
    if (!project(vp, s.perspective, polygon[i], &points[i])) return;
  if (stages == Stages::kNoFill) return;
  fill_fan(points, n, s.cull, stats);
}

void Rasterizer::Impl::fill_fan(const RasterPoint* points, int n, CullMode cull, RasterStats& stats) {
  bool drawn = false;
  for (int i = 1; i + 1 < n; ++i) {
    const RasterPoint* tri[3] = {&points[0], &points[i], &points[i + 1]};
    detail::GridCorners grid;
    if (detail::snap_corners(tri, &grid)) drawn |= fill_one(tri, grid, cull, stats);
  }
  if (drawn) ++stats.triangles_drawn;
}

void Rasterizer::draw_triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  ++stats_.triangles_submitted;
  if (!target_.colour) return;
  Impl& m = begin_primitive(a.diffuse, a.specular);
  if (state_.shade == ShadeMode::kWireframe) return wire_triangle(a, b, c);
  if (m.stages == Stages::kNoClip) return;
  // A triangle inside every plane goes on as it is, one wholly outside the
  // first plane it crosses is dropped: what the clipper would do, without it.
  const detail::ClipCase clip = detail::classify(outcode(state_, a), outcode(state_, b), outcode(state_, c));
  if (clip == detail::ClipCase::kOutside) return;
  m.polygon[0] = to_clip_point(state_, a);
  m.polygon[1] = to_clip_point(state_, b);
  m.polygon[2] = to_clip_point(state_, c);
  const int n = clip == detail::ClipCase::kInside ? 3 : detail::clip_polygon(state_, m.polygon, 3, m.scratch);
  m.project_fill(state_, viewport_, n, stats_);
}

void Rasterizer::draw_triangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                               const CornerColours& colours) {
  ++stats_.triangles_submitted;
  if (!target_.colour) return;
  Impl& m = begin_primitive(colours.diffuse[0], colours.specular[0]);
  const PreparedVertex* v[3] = {&a, &b, &c};
  if (state_.shade == ShadeMode::kWireframe) {
    ClipVertex corners[3];
    for (int i = 0; i < 3; ++i) corners[i] = to_clip_vertex(*v[i], colours.diffuse[i], colours.specular[i]);
    return wire_triangle(corners[0], corners[1], corners[2]);
  }
  if (m.stages == Stages::kNoClip) return;
  const detail::ClipCase clip = detail::classify(a.outcode, b.outcode, c.outcode);
  if (clip == detail::ClipCase::kOutside) return;
  if (clip == detail::ClipCase::kClip) {
    for (int i = 0; i < 3; ++i) m.polygon[i] = to_clip_point(*v[i], colours.diffuse[i], colours.specular[i]);
    m.project_fill(state_, viewport_, detail::clip_polygon(state_, m.polygon, 3, m.scratch), stats_);
    return;
  }
  // Unclipped, each corner reaches set-up as it was projected and snapped
  // when prepared; a corner off the grid leaves nothing to draw.
  RasterPoint points[3];
  detail::GridCorners grid;
  for (int i = 0; i < 3; ++i) {
    using namespace detail;
    const PreparedVertex& p = *v[i];
    if (!p.in_front) return;
    grid.X[i] = p.X, grid.Y[i] = p.Y;
    RasterPoint& r = points[i];
    r.x = p.sx, r.y = p.sy;
    r.attr[kZ] = p.depth, r.attr[kQ] = p.q, r.attr[kUQ] = p.uq, r.attr[kVQ] = p.vq;
    colour_planes(colours.diffuse[i], colours.specular[i], r.attr);
    r.attr[kFog] = p.fog * 255.0f;
  }
  if (m.stages == Stages::kNoFill || !(a.on_grid && b.on_grid && c.on_grid)) return;
  const RasterPoint* tri[3] = {&points[0], &points[1], &points[2]};
  if (m.fill_one(tri, grid, state_.cull, stats_)) ++stats_.triangles_drawn;
}

PreparedVertex prepare_vertex(const RenderState& state, const Viewport& viewport, const ClipVertex& v) {
  PreparedVertex p;
  prepare_vertex(state, viewport, v, &p);
  return p;
}

void prepare_vertex(const RenderState& state, const Viewport& viewport, const ClipVertex& v, PreparedVertex* out) {
  PreparedVertex& p = *out;
  p = PreparedVertex{};
  p.x = v.x, p.y = v.y, p.z = v.z, p.w = v.w;
  p.u = v.u, p.v = v.v;
  p.fog = fog_factor(state.fog, v);
  p.outcode = outcode(state, v);
  Placed s;
  p.in_front = place(viewport, state.perspective, v.x, v.y, v.z, v.w, v.u, v.v, &s);
  if (!p.in_front) return;
  p.sx = s.x, p.sy = s.y;
  p.depth = s.z, p.q = s.q, p.uq = s.uq, p.vq = s.vq;
  p.on_grid = snap(s.x, &p.X) && snap(s.y, &p.Y);
}

bool draws_nothing(const RenderState& state, const Viewport& viewport, const ClipVertex& a, const ClipVertex& b,
                   const ClipVertex& c) {
  if (state.shade == ShadeMode::kWireframe) return false;
  const detail::ClipCase clip = detail::classify(outcode(state, a), outcode(state, b), outcode(state, c));
  if (clip == detail::ClipCase::kOutside) return true;
  if (clip == detail::ClipCase::kClip || !(a.w > 0.0f && b.w > 0.0f && c.w > 0.0f)) return false;
  // Unclipped, the corners reach set-up exactly as projected here.
  float x[3], y[3];
  const ClipVertex* v[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) to_screen(viewport, v[i]->x, v[i]->y, 1.0f / v[i]->w, &x[i], &y[i]);
  const std::optional<int64_t> area2 = snapped_area(x, y);
  return !area2 || culled_or_flat(state.cull, *area2);
}

bool draws_nothing(const RenderState& state, const PreparedVertex& a, const PreparedVertex& b,
                   const PreparedVertex& c) {
  if (state.shade == ShadeMode::kWireframe) return false;
  const detail::ClipCase clip = detail::classify(a.outcode, b.outcode, c.outcode);
  if (clip == detail::ClipCase::kOutside) return true;
  if (clip == detail::ClipCase::kClip || !(a.in_front && b.in_front && c.in_front)) return false;
  if (!(a.on_grid && b.on_grid && c.on_grid)) return true;
  const int32_t X[3] = {a.X, b.X, c.X}, Y[3] = {a.Y, b.Y, c.Y};
  return culled_or_flat(state.cull, snapped_area(X, Y));
}

void set_measured_stages(Stages stages) { g_stages.store(stages, std::memory_order_relaxed); }

void Rasterizer::draw_indexed(std::span<const ClipVertex> vertices, std::span<const uint16_t> indexes) {
  for (size_t i = 0; i + 2 < indexes.size(); i += 3) {
    const size_t a = indexes[i], b = indexes[i + 1], c = indexes[i + 2];
    if (a < vertices.size() && b < vertices.size() && c < vertices.size())
      draw_triangle(vertices[a], vertices[b], vertices[c]);
  }
}

void Rasterizer::draw_line(const ClipVertex& a, const ClipVertex& b) {
  if (!target_.colour) return;
  begin_primitive(a.diffuse, a.specular);
  stroke(a, b);
}

void Rasterizer::draw_screen_triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  ++stats_.triangles_submitted;
  if (!target_.colour) return;
  Impl& m = begin_primitive(a.diffuse, a.specular);
  RasterPoint p[3];
  const ScreenVertex* v[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    using namespace detail;
    const ScreenVertex& s = *v[i];
    const float q = state_.perspective ? s.rhw : 1.0f;
    if (!(q > 0.0f)) return;
    p[i].x = s.x, p[i].y = s.y;
    p[i].attr[kZ] = s.z, p[i].attr[kQ] = q, p[i].attr[kUQ] = s.u * q, p[i].attr[kVQ] = s.v * q;
    p[i].attr[kR] = channel(s.diffuse, 16), p[i].attr[kG] = channel(s.diffuse, 8);
    p[i].attr[kB] = channel(s.diffuse, 0), p[i].attr[kA] = channel(s.diffuse, 24);
    p[i].attr[kSR] = channel(s.specular, 16), p[i].attr[kSG] = channel(s.specular, 8);
    p[i].attr[kSB] = channel(s.specular, 0);
    p[i].attr[kFog] = std::clamp(s.fog, 0.0f, 1.0f) * 255.0f;
  }
  const RasterPoint* tri[3] = {&p[0], &p[1], &p[2]};
  if (state_.shade == ShadeMode::kWireframe) {
    for (int i = 0; i < 3; ++i) {
      if (m.batching) m.queue.add_line(m.ctx, m.span, *tri[i], *tri[(i + 1) % 3], m.scissor);
      else stats_.pixels_written += detail::draw_line_pixels(m.ctx, m.span, *tri[i], *tri[(i + 1) % 3], m.scissor);
    }
    ++stats_.triangles_drawn;
    return;
  }
  detail::GridCorners grid;
  if (detail::snap_corners(tri, &grid) && m.fill_one(tri, grid, state_.cull, stats_)) ++stats_.triangles_drawn;
}

}  // namespace vexor::raster
