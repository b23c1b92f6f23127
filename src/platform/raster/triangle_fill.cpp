// Triangle set-up and edge walking: vertices snapped to 1/16 pixel, exact
// integer edge functions with the top-left rule, attribute planes in float.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/raster/triangle_setup.h"

namespace vexor::raster::detail {
namespace {

constexpr int kSubPixelBits = 4;
constexpr int64_t kSubPixels = 1 << kSubPixelBits;
constexpr float kCoordinateLimit = 1 << 20;

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t ceil_div(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

bool snap(float f, int32_t* out) {
  if (!(f > -kCoordinateLimit && f < kCoordinateLimit)) return false;
  *out = static_cast<int32_t>(std::floor(f * static_cast<float>(kSubPixels) + 0.5f));
  return true;
}

// E(x, y) = a x + b y + c over 1/16-pixel coordinates, >= 0 inside.
struct Edge {
  int64_t a, b, c;
};

Edge make_edge(int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
  Edge e{ya - yb, xb - xa, 0};
  e.c = -e.a * xa - e.b * ya;
  // Pixels exactly on an edge belong to it only when it is a left edge or a
  // top edge; elsewhere the centre must be strictly inside.
  const bool top_left = e.a > 0 || (e.a == 0 && e.b > 0);
  if (!top_left) e.c -= 1;
  return e;
}

// floor(n / d) for n = n0 + i * dn on row i, d > 0: q and r with
// n = q d + r, 0 <= r < d, stepped by the whole and remainder parts of dn.
struct EdgeStep {
  int64_t q, r, dq, dr, d;
  void advance() {
    q += dq;
    r += dr;
    const bool carry = r >= d;
    r -= carry ? d : 0;
    q += carry;
  }
};

EdgeStep make_step(int64_t n0, int64_t dn, int64_t d) {
  EdgeStep s;
  s.q = floor_div(n0, d);
  s.r = n0 - s.q * d;
  s.dq = floor_div(dn, d);
  s.dr = dn - s.dq * d;
  s.d = d;
  return s;
}

typedef float F4 __attribute__((vector_size(16)));
F4 load4(const float* from) {
  F4 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
void store4(float* to, F4 v) { std::memcpy(to, &v, sizeof v); }

// The plane groups in `groups` from the corners' attributes, four attributes
// at a time with the same operations, lane by lane, as one at a time; the
// other groups zero.
Planes make_planes(const RasterPoint* v[3], const float px[3], const float py[3], uint8_t groups) {
  Planes p{Planes::Unset{}};
  p.origin_x = px[0];
  p.origin_y = py[0];
  const float d1x = px[1] - px[0], d1y = py[1] - py[0];
  const float d2x = px[2] - px[0], d2y = py[2] - py[0];
  const float inv = 1.0f / (d1x * d2y - d2x * d1y);
  for (int g = 0; g < 3; ++g) {
    const int k = 4 * g;
    F4 value{}, dx{}, dy{};
    if (groups & (1 << g)) {
      const F4 a0 = load4(v[0]->attr + k);
      const F4 e1 = load4(v[1]->attr + k) - a0, e2 = load4(v[2]->attr + k) - a0;
      value = a0;
      dx = (e1 * d2y - e2 * d1y) * inv;
      dy = (e2 * d1x - e1 * d2x) * inv;
    }
    store4(p.value + k, value);
    store4(p.dx + k, dx);
    store4(p.dy + k, dy);
  }
  return p;
}

// The snapped corners, the doubled signed area (positive: clockwise on the
// screen, y pointing down) and the rows covered; false when culled or
// without area.
struct Snapped {
  int64_t X[3], Y[3];
  int64_t area2;
  int top, bottom;
};

bool place_triangle(const GridCorners& grid, const display::Rect& scissor, CullMode cull, Snapped* s) {
  for (int i = 0; i < 3; ++i) s->X[i] = grid.X[i], s->Y[i] = grid.Y[i];
  const int64_t* X = s->X;
  const int64_t* Y = s->Y;
  s->area2 = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (s->area2 == 0) return false;
  if ((cull == CullMode::kClockwise && s->area2 > 0) || (cull == CullMode::kCounterClockwise && s->area2 < 0))
    return false;
  const int64_t min_y = std::min({Y[0], Y[1], Y[2]}), max_y = std::max({Y[0], Y[1], Y[2]});
  const int64_t half = kSubPixels / 2;
  s->top = static_cast<int>(std::max<int64_t>(ceil_div(min_y - half, kSubPixels), scissor.top));
  s->bottom = static_cast<int>(std::min<int64_t>(floor_div(max_y - half, kSubPixels), scissor.bottom - 1));
  return true;
}

// Walks the rows of a triangle, each bounded by the largest left edge and
// the smallest right edge, and hands them to the span loop in batches. The
// edge counts are template arguments so the steps stay in registers; the
// scissor and the batch count are held in locals, which stores of rows
// cannot alias.
struct RowWalk {
  static constexpr int kBatch = 64;
  RowWalk(const SpanContext& c, SpanFn s, const Planes& p) : ctx(c), span(s), planes(p) {}
  const SpanContext& ctx;
  SpanFn span;
  const Planes& planes;
  uint32_t written = 0;
  SpanRow rows[kBatch];

  template <int kLefts, int kRights>
  void run(const EdgeStep* lefts, const EdgeStep* rights, const display::Rect& scissor, int top, int bottom) {
    EdgeStep l[kLefts], r[kRights];
    std::copy_n(lefts, kLefts, l);
    std::copy_n(rights, kRights, r);
    const int64_t min_x = scissor.left, max_x = scissor.right - 1;
    int queued = 0;
    for (int y = top; y <= bottom; ++y) {
      int64_t left = min_x, right = max_x;
      for (EdgeStep& s : l) left = std::max(left, s.q), s.advance();
      for (EdgeStep& s : r) right = std::min(right, s.q), s.advance();
      if (left > right) continue;
      rows[queued++] = {y, static_cast<int>(left), static_cast<int>(right) + 1};
      if (queued == kBatch) written += span(ctx, planes, rows, queued), queued = 0;
    }
    if (queued > 0) written += span(ctx, planes, rows, queued);
  }
};

// Narrows rows [*top, *bottom] to those whose centres lie on the inner side
// of a level edge (a == 0): b (16 y + 8) + c >= 0.
void narrow_to_level_edge(const Edge& e, int* top, int* bottom) {
  const int64_t half = kSubPixels / 2;
  if (e.b > 0) {
    // 16 y + 8 >= ceil(-c / b)
    const int64_t first = ceil_div(ceil_div(-e.c, e.b) - half, kSubPixels);
    if (first > *top) *top = static_cast<int>(std::min<int64_t>(first, int64_t{*bottom} + 1));
  } else {
    // 16 y + 8 <= floor(c / -b)
    const int64_t last = floor_div(floor_div(e.c, -e.b) - half, kSubPixels);
    if (last < *bottom) *bottom = static_cast<int>(std::max<int64_t>(last, int64_t{*top} - 1));
  }
}

}  // namespace

uint8_t planes_read(const SpanKey& key) {
  uint8_t groups = 0;
  if (key.depth_test || key.depth_write || key.sampler != 0) groups |= kDepthTexturePlanes;
  if (key.colour != 0) groups |= kColourPlanes;
  if (key.colour == 2 || key.fog) groups |= kSpecularFogPlanes;
  return groups;
}

bool snap_corners(const RasterPoint* v[3], GridCorners* grid) {
  for (int i = 0; i < 3; ++i)
    if (!snap(v[i]->x, &grid->X[i]) || !snap(v[i]->y, &grid->Y[i])) return false;
  return true;
}

bool grid_rows(const GridCorners& grid, const display::Rect& scissor, CullMode cull, int* top, int* bottom) {
  Snapped s;
  if (!place_triangle(grid, scissor, cull, &s)) return false;
  *top = s.top;
  *bottom = s.bottom;
  return true;
}

bool triangle_rows(const RasterPoint* v[3], const display::Rect& scissor, CullMode cull, int* top, int* bottom) {
  GridCorners grid;
  return snap_corners(v, &grid) && grid_rows(grid, scissor, cull, top, bottom);
}

FillResult fill_grid_triangle(const SpanContext& ctx, SpanFn span, uint8_t groups, const RasterPoint* v[3],
                              const GridCorners& grid, const display::Rect& scissor, CullMode cull) {
  FillResult result;
  Snapped s;
  if (!place_triangle(grid, scissor, cull, &s)) return result;
  result.drawn = true;
  const int64_t* X = s.X;
  const int64_t* Y = s.Y;

  int order[3] = {0, 1, 2};
  if (s.area2 < 0) std::swap(order[1], order[2]);
  Edge edges[3];
  for (int i = 0; i < 3; ++i) {
    const int a = order[i], b = order[(i + 1) % 3];
    edges[i] = make_edge(X[a], Y[a], X[b], Y[b]);
  }

  // At most one edge is level; it only ever cuts off rows at the top or the
  // bottom, so it narrows the rows once instead of being tested on each.
  int top = s.top, bottom = s.bottom;
  for (const Edge& e : edges)
    if (e.a == 0) narrow_to_level_edge(e, &top, &bottom);
  if (top > bottom) return result;

  float px[3], py[3];
  for (int i = 0; i < 3; ++i) {
    px[i] = static_cast<float>(X[i]) / static_cast<float>(kSubPixels);
    py[i] = static_cast<float>(Y[i]) / static_cast<float>(kSubPixels);
  }
  const Planes planes = make_planes(v, px, py, groups);

  // Each sloped edge bounds the row as floor(N / D) with N growing by a
  // fixed amount per row: quotient and remainder are stepped exactly, so
  // the bounds equal the per-row divisions without doing them. A triangle
  // with area has at least one left and one right edge among them.
  const int64_t half = kSubPixels / 2;
  EdgeStep lefts[2], rights[2];
  int left_count = 0, right_count = 0;
  const int64_t yc0 = top * kSubPixels + half;
  for (const Edge& e : edges) {
    const int64_t k = e.b * yc0 + e.c;
    if (e.a > 0) {
      // ceil((-k - half a) / (16 a)) = floor((-k - half a + 16 a - 1) / (16 a))
      const int64_t d = kSubPixels * e.a;
      lefts[left_count++] = make_step(-k - half * e.a + d - 1, -kSubPixels * e.b, d);
    } else if (e.a < 0) {
      rights[right_count++] = make_step(k + half * e.a, kSubPixels * e.b, -kSubPixels * e.a);
    }
  }
  if (left_count == 0 || right_count == 0) return result;  // not reached with area, kept for safety
  RowWalk walk(ctx, span, planes);
  if (left_count == 2) walk.run<2, 1>(lefts, rights, scissor, top, bottom);
  else if (right_count == 2) walk.run<1, 2>(lefts, rights, scissor, top, bottom);
  else walk.run<1, 1>(lefts, rights, scissor, top, bottom);
  result.pixels = walk.written;
  return result;
}

FillResult fill_triangle(const SpanContext& ctx, SpanFn span, const RasterPoint* v[3],
                         const display::Rect& scissor, CullMode cull) {
  GridCorners grid;
  if (!snap_corners(v, &grid)) return {};
  return fill_grid_triangle(ctx, span, kAllPlanes, v, grid, scissor, cull);
}

uint32_t draw_line_pixels(const SpanContext& ctx, SpanFn span, const RasterPoint& a, const RasterPoint& b,
                          const display::Rect& scissor) {
  if (!(std::fabs(a.x) < kCoordinateLimit && std::fabs(a.y) < kCoordinateLimit &&
        std::fabs(b.x) < kCoordinateLimit && std::fabs(b.y) < kCoordinateLimit))
    return 0;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
  uint32_t written = 0;
  Planes p;  // gradients stay 0: each pixel is a one-pixel span with its own values
  for (int i = 0; i <= steps; ++i) {
    const float t = steps == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(steps);
    const int x = static_cast<int>(std::floor(a.x + dx * t));
    const int y = static_cast<int>(std::floor(a.y + dy * t));
    if (x < scissor.left || x >= scissor.right || y < scissor.top || y >= scissor.bottom) continue;
    p.origin_x = static_cast<float>(x) + 0.5f;
    p.origin_y = static_cast<float>(y) + 0.5f;
    for (int k = 0; k < kAttrCount; ++k) p.value[k] = a.attr[k] + (b.attr[k] - a.attr[k]) * t;
    const SpanRow row{y, x, x + 1};
    written += span(ctx, p, &row, 1);
  }
  return written;
}

}  // namespace vexor::raster::detail
