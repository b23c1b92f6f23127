// Per-block texture set-up for the span loops: perspective-divided
// coordinates at the block ends and the choice of mip level.
#include "platform/raster/texture_sampling.h"

#include <algorithm>
#include <cmath>

#include "platform/raster/mip_log2.h"

namespace vexor::raster::detail {
namespace {

TexLevel level_view(const Texture& t, int i) {
  const Texture::Level& l = t.level(i);
  return {l.texels.data(), l.width_shift, l.width - 1, l.height - 1};
}

float safe_q(float q) { return q > 1.0e-20f ? q : 1.0e-20f; }

}  // namespace

// For u = (a + b x) / (c + d x), stepping m pixels linearly errs by at most
// m^2 / 8 * |u''|, and |u''| <= 2 |q'/q| |u'|; both bounded over the span.
int block_length(const SpanContext& c, const Planes& p, float fxa, float fxb, float fy, int n, RowStart* start) {
  start->valid = false;
  if (!c.perspective || n <= 1) return n;
  const float qa = p.at(kQ, fxa, fy), qb = p.at(kQ, fxb, fy);
  const float qmin = std::min(qa, qb), qmax = std::max(qa, qb);
  if (!(qmin > 0.0f)) return 1;
  // The first end in start_block's own expressions (safe_q leaves qa alone
  // above its floor), so its first block of the row can take them.
  const float tw = static_cast<float>(c.texture->width()), th = static_cast<float>(c.texture->height());
  const float ua = p.at(kUQ, fxa, fy) / qa * tw, va = p.at(kVQ, fxa, fy) / qa * th;
  *start = {safe_q(qa) == qa, ua, va};
  if (qmax == qmin) return n;
  const float ub = p.at(kUQ, fxb, fy) / qb * tw, vb = p.at(kVQ, fxb, fy) / qb * th;
  const float steps = static_cast<float>(n - 1);
  const float rel = (qmax - qmin) / qmin / steps;
  const float slope = (std::fabs(ub - ua) + std::fabs(vb - va)) / steps * (qmax / qmin);
  const float k = rel * slope * 0.25f;
  int m = 32;
  while (m > 1 && static_cast<float>(m * m) * k >= 0.5f) m >>= 1;
  return m;
}

void start_block(TexBlock* b, const SpanContext& c, const Planes& p, int xa, int xb, float fy,
                 const RowStart* start) {
  const Texture& t = *c.texture;
  const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
  const float fxa = static_cast<float>(xa) + 0.5f, fxb = static_cast<float>(xb) + 0.5f;
  float ua, va;
  if (start != nullptr && start->valid) {
    ua = start->u, va = start->v;
  } else {
    const float qa = safe_q(p.at(kQ, fxa, fy));
    ua = p.at(kUQ, fxa, fy) / qa * tw, va = p.at(kVQ, fxa, fy) / qa * th;
  }
  const float qb = safe_q(p.at(kQ, fxb, fy));
  const float ub = p.at(kUQ, fxb, fy) / qb * tw, vb = p.at(kVQ, fxb, fy) / qb * th;
  const int len = xb - xa;
  int level = 0;
  uint32_t frac = 0;
  if (c.lod != LodMode::kBase) {
    const float qy = safe_q(p.at(kQ, fxa, fy + 1.0f));
    const float duy = p.at(kUQ, fxa, fy + 1.0f) / qy * tw - ua;
    const float dvy = p.at(kVQ, fxa, fy + 1.0f) / qy * th - va;
    const float dux = (ub - ua) / static_cast<float>(len), dvx = (vb - va) / static_cast<float>(len);
    const float rho2 = std::max(dux * dux + dvx * dvx, duy * duy + dvy * dvy);
    const int lod = log2_fixed8(rho2) >> 1;  // log2 of the texels per pixel, 8.8
    if (c.lod == LodMode::kNearestLevel) {
      level = std::clamp((lod + 128) >> 8, 0, c.max_level);
    } else if (lod > 0) {
      level = std::min(lod >> 8, c.max_level);
      frac = level == c.max_level ? 0 : static_cast<uint32_t>(lod & 255);
    }
  }
  b->l0 = level_view(t, level);
  b->l1 = level_view(t, std::min(level + 1, c.max_level));
  b->frac = frac;
  const float scale = 65536.0f / static_cast<float>(1 << level);
  b->u = to_int64_clamped(ua * scale);
  b->v = to_int64_clamped(va * scale);
  b->du = (to_int64_clamped(ub * scale) - b->u) / len;
  b->dv = (to_int64_clamped(vb * scale) - b->v) / len;
}

}  // namespace vexor::raster::detail
