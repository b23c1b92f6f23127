// Clipping in homogeneous clip space against the near and far planes, the
// guard band and the user planes (Sutherland-Hodgman for polygons).
#include <algorithm>

#include "platform/raster/clip_codes.h"
#include "platform/raster/raster_internal.h"

namespace vexor::raster::detail {
namespace {

// Signed distance of a point from plane `i`; kept where >= 0. Planes 0-5 are
// near, far and the four guard-band sides; the user planes follow.
float distance(const RenderState& s, int i, float x, float y, float z, float w) {
  switch (i) {
    case 0: return z;
    case 1: return w - z;
    case 2: return kGuardBand * w + x;
    case 3: return kGuardBand * w - x;
    case 4: return kGuardBand * w + y;
    case 5: return kGuardBand * w - y;
    default: {
      const ClipPlane& c = s.clip_planes[i - 6];
      return c.a * x + c.b * y + c.c * z + c.d * w;
    }
  }
}

float distance(const RenderState& s, int i, const ClipPoint& p) {
  return distance(s, i, p.f[kCx], p.f[kCy], p.f[kCz], p.f[kCw]);
}

int plane_count(const RenderState& s) { return 6 + std::clamp(s.clip_plane_count, 0, kMaxClipPlanes); }

// The crossing point, always interpolated from the kept point towards the
// dropped one so that an edge shared by two triangles clips to the same point
// whichever way round each triangle lists it.
ClipPoint crossing(const ClipPoint& kept, float dk, const ClipPoint& dropped, float dd) {
  const float t = dk / (dk - dd);
  ClipPoint r;
  for (int k = 0; k < kClipFields; ++k) r.f[k] = kept.f[k] + (dropped.f[k] - kept.f[k]) * t;
  return r;
}

}  // namespace

int clip_polygon(const RenderState& state, ClipPoint* points, int count, ClipPoint* scratch) {
  ClipPoint* in = points;
  ClipPoint* out = scratch;
  float d[kMaxClipPolygon];
  const int planes = plane_count(state);
  for (int i = 0; i < planes && count >= 3; ++i) {
    int inside = 0;
    for (int k = 0; k < count; ++k) {
      d[k] = distance(state, i, in[k]);
      if (d[k] >= 0.0f) ++inside;
    }
    if (inside == count) continue;
    if (inside == 0) return 0;
    int n = 0;
    for (int k = 0; k < count; ++k) {
      const int j = k + 1 == count ? 0 : k + 1;
      if (d[k] >= 0.0f) out[n++] = in[k];
      if ((d[k] >= 0.0f) != (d[j] >= 0.0f) && n < kMaxClipPolygon)
        out[n++] = d[k] >= 0.0f ? crossing(in[k], d[k], in[j], d[j]) : crossing(in[j], d[j], in[k], d[k]);
    }
    std::swap(in, out);
    count = n;
  }
  if (in != points) std::copy(in, in + count, points);
  return count >= 3 ? count : 0;
}

uint32_t outcode(const RenderState& state, float x, float y, float z, float w) {
  // The six fixed planes written out, without a branch each (every vertex
  // of a mesh comes through here); the same distances as distance() takes.
  const float band = kGuardBand * w;
  uint32_t code = static_cast<uint32_t>(!(z >= 0.0f)) | static_cast<uint32_t>(!(w - z >= 0.0f)) << 1 |
                  static_cast<uint32_t>(!(band + x >= 0.0f)) << 2 | static_cast<uint32_t>(!(band - x >= 0.0f)) << 3 |
                  static_cast<uint32_t>(!(band + y >= 0.0f)) << 4 | static_cast<uint32_t>(!(band - y >= 0.0f)) << 5;
  const int planes = plane_count(state);
  for (int i = 6; i < planes; ++i)
    if (!(distance(state, i, x, y, z, w) >= 0.0f)) code |= 1u << i;
  return code;
}

ClipCase classify(uint32_t a, uint32_t b, uint32_t c) {
  const uint32_t any = a | b | c;
  if (any == 0) return ClipCase::kInside;
  // The clipper stops at the first plane not every corner is inside of; it
  // drops the triangle only when all three are outside that one.
  const uint32_t first = any & (~any + 1);
  return (a & b & c & first) ? ClipCase::kOutside : ClipCase::kClip;
}

bool clip_segment(const RenderState& state, ClipPoint* a, ClipPoint* b) {
  const int planes = plane_count(state);
  for (int i = 0; i < planes; ++i) {
    const float da = distance(state, i, *a), db = distance(state, i, *b);
    if (da < 0.0f && db < 0.0f) return false;
    if (da < 0.0f) *a = crossing(*b, db, *a, da);
    else if (db < 0.0f) *b = crossing(*a, da, *b, db);
  }
  return true;
}

}  // namespace vexor::raster::detail
