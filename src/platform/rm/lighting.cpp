/*
 * Lights surface points with a scene's lights. collect_lights walks the frame tree once and places
 * every light in scene space. light_point, or a PointLighter built from the same context, sums the
 * ambient, diffuse and specular terms for each point, and combine turns those sums into a clamped
 * colour.
 */
#include "platform/rm/lighting.h"

#include <algorithm>
#include <cmath>

namespace vexor::rm {

namespace {

// A child's matrix is its local times its parent's, with row 3 as the origin and row 2 as the z
// axis. A frame without the render bit hides its lights and its whole subtree's.
void collect(const Frame& f, const Mat4& to_root, std::vector<PlacedLight>& out) {
  if (!(f.traversal & kTraverseRender)) return;
  for (const LightPtr& l : f.lights())
    out.push_back({l.get(), to_root.row(3), normalise(to_root.row(2))});
  for (const FramePtr& c : f.children()) collect(*c, c->local() * to_root, out);
}

float attenuation(const Light& l, float d) {
  const float denominator = l.constant + l.linear * d + l.quadratic * d * d;
  // A near-zero denominator gives full strength instead of a division by zero; constant 1 and
  // linear 0.5 at d = 2 give 1 / 2 = 0.5.
  return denominator > 1e-6f ? 1.0f / denominator : 1.0f;
}

// Spot cone factor for the direction from the light to the point.
float cone(const PlacedLight& pl, Vec3 to_point) {
  const float angle = std::acos(std::clamp(dot(normalise(to_point), pl.direction), -1.0f, 1.0f));
  const Light& l = *pl.light;
  // With umbra 0.4 and penumbra 0.5, an angle of 0.45 gives (0.5 - 0.45) / 0.1 = 0.5.
  if (angle <= l.umbra) return 1;
  if (angle >= l.penumbra) return 0;
  return (l.penumbra - angle) / (l.penumbra - l.umbra);
}

// The unit vector from `p` towards a point or spot light and the light's
// strength there; false when `p` is beyond its range.
bool reach(const PlacedLight& pl, const SurfacePoint& p, Vec3* to_light, float* strength) {
  const Light& l = *pl.light;
  const Vec3 d = pl.position - p.position;
  const float dist = modulus(d);
  if (dist > l.range) return false;
  *to_light = dist > 0 ? d * (1.0f / dist) : p.normal;
  *strength = attenuation(l, dist);
  // -d runs from the light to the point, the direction the cone is measured against.
  if (l.kind == LightKind::kSpot) *strength *= cone(pl, -d);
  return true;
}

// The lit colour from the sums of the lights' terms.
Colour combine(const SurfacePoint& p, Colour ambient, Colour diffuse, Colour specular) {
  const Material& m = p.material;
  Colour out;
  // The point's diffuse colour scales both the ambient and the diffuse sums; emissive is added
  // unlit.
  out.r = std::clamp(m.emissive.r + p.diffuse.r * (ambient.r + diffuse.r) + m.specular.r * specular.r, 0.0f, 1.0f);
  out.g = std::clamp(m.emissive.g + p.diffuse.g * (ambient.g + diffuse.g) + m.specular.g * specular.g, 0.0f, 1.0f);
  out.b = std::clamp(m.emissive.b + p.diffuse.b * (ambient.b + diffuse.b) + m.specular.b * specular.b, 0.0f, 1.0f);
  out.a = p.diffuse.a;
  return out;
}

}  // namespace

std::vector<PlacedLight> collect_lights(const Frame& root) {
  std::vector<PlacedLight> out;
  collect(root, root.local(), out);
  return out;
}

Colour light_point(const LightingContext& ctx, const SurfacePoint& p) {
  Colour diffuse{0, 0, 0, 1}, ambient{0, 0, 0, 1}, specular{0, 0, 0, 1};
  const Vec3 view = ctx.distant_viewer ? *ctx.distant_viewer : normalise(ctx.eye - p.position);
  for (const PlacedLight& pl : ctx.lights) {
    const Light& l = *pl.light;
    if (l.kind == LightKind::kAmbient) {
      ambient = {ambient.r + l.colour.r, ambient.g + l.colour.g, ambient.b + l.colour.b, 1};
      continue;
    }
    // Unit vector from the point towards the light, and the light's strength.
    Vec3 to_light;
    float strength = 1;
    switch (l.kind) {
      // A directional light shines along its z axis, so the point sees it opposite; a parallel
      // point light gives every point the same direction from the object origin.
      case LightKind::kDirectional: to_light = -pl.direction; break;
      case LightKind::kParallelPoint: to_light = normalise(pl.position - ctx.object_origin); break;
      default:
        if (!reach(pl, p, &to_light, &strength)) continue;
        break;
    }
    const float lambert = dot(p.normal, to_light);
    // Faces turned away and fully attenuated lights add neither diffuse nor specular.
    if (lambert <= 0 || strength <= 0) continue;
    const float k = lambert * strength;
    diffuse = {diffuse.r + l.colour.r * k, diffuse.g + l.colour.g * k, diffuse.b + l.colour.b * k, 1};
    if (p.material.power > 0) {
      // Blinn half vector: with power 2 and h = 0.5, 0.25 times strength is added.
      const float h = dot(p.normal, normalise(to_light + view));
      if (h > 0) {
        const float s = std::pow(h, p.material.power) * strength;
        specular = {specular.r + l.colour.r * s, specular.g + l.colour.g * s, specular.b + l.colour.b * s, 1};
      }
    }
  }
  return combine(p, ambient, diffuse, specular);
}

PointLighter::PointLighter(const LightingContext& ctx) : eye_(ctx.eye), distant_viewer_(ctx.distant_viewer) {
  for (const PlacedLight& pl : ctx.lights) {
    const Light& l = *pl.light;
    switch (l.kind) {
      case LightKind::kAmbient:
        ambient_ = {ambient_.r + l.colour.r, ambient_.g + l.colour.g, ambient_.b + l.colour.b, 1};
        break;
      // Sources keep the lights' order, so the sums match light_point's; point and spot lights are
      // reached per point.
      case LightKind::kDirectional: sources_.push_back({&pl, -pl.direction, false}); break;
      case LightKind::kParallelPoint: sources_.push_back({&pl, normalise(pl.position - ctx.object_origin), false}); break;
      default: sources_.push_back({&pl, {}, true}); break;
    }
  }
}

Colour PointLighter::light(const SurfacePoint& p) const {
  Colour diffuse{0, 0, 0, 1}, specular{0, 0, 0, 1};
  std::optional<Vec3> view;
  for (const Source& src : sources_) {
    const PlacedLight& pl = *src.placed;
    const Light& l = *pl.light;
    Vec3 to_light = src.to_light;
    float strength = 1;
    if (src.from_point && !reach(pl, p, &to_light, &strength)) continue;
    const float lambert = dot(p.normal, to_light);
    if (lambert <= 0 || strength <= 0) continue;
    const float k = lambert * strength;
    diffuse = {diffuse.r + l.colour.r * k, diffuse.g + l.colour.g * k, diffuse.b + l.colour.b * k, 1};
    if (p.material.power > 0) {
      // The view direction is worked out at most once per point, and only where a highlight is
      // possible.
      if (!view) view = distant_viewer_ ? *distant_viewer_ : normalise(eye_ - p.position);
      const float h = dot(p.normal, normalise(to_light + *view));
      if (h > 0) {
        const float s = std::pow(h, p.material.power) * strength;
        specular = {specular.r + l.colour.r * s, specular.g + l.colour.g * s, specular.b + l.colour.b * s, 1};
      }
    }
  }
  return combine(p, ambient_, diffuse, specular);
}

}  // namespace vexor::rm
