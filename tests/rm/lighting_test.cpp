#include "platform/rm/lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexor::rm {
namespace {

// One light of each kind, placed in its frame, lighting one white point at
// the origin facing up (+y). Expected values follow the lighting rules:
// diffuse = colour * max(0, n . l) * attenuation * cone.
TEST(RmLighting, EachLightKindLightsAVertex) {
  struct Row {
    const char* what;
    LightKind kind;
    Vec3 position, direction;
    float range = 100, constant = 1, linear = 0, quadratic = 0;
    float expected;
  };
  const float c45 = std::cos(std::numbers::pi_v<float> / 4);
  const Row rows[] = {
      {"ambient", LightKind::kAmbient, {0, 5, 0}, {0, -1, 0}, 100, 1, 0, 0, 0.5f},
      {"directional straight down", LightKind::kDirectional, {9, 9, 9}, {0, -1, 0}, 100, 1, 0, 0, 0.5f},
      {"directional at 45 degrees", LightKind::kDirectional, {0, 0, 0}, {1, -1, 0}, 100, 1, 0, 0, 0.5f * c45},
      {"directional from below", LightKind::kDirectional, {0, 0, 0}, {0, 1, 0}, 100, 1, 0, 0, 0},
      {"point overhead", LightKind::kPoint, {0, 2, 0}, {0, 0, 1}, 100, 1, 0, 0, 0.5f},
      {"point with linear fall-off", LightKind::kPoint, {0, 2, 0}, {0, 0, 1}, 100, 0, 1, 0, 0.25f},
      {"point with quadratic fall-off", LightKind::kPoint, {0, 2, 0}, {0, 0, 1}, 100, 1, 0, 1, 0.1f},
      {"point out of range", LightKind::kPoint, {0, 2, 0}, {0, 0, 1}, 1.5f, 1, 0, 0, 0},
      {"point at 45 degrees", LightKind::kPoint, {2, 2, 0}, {0, 0, 1}, 100, 1, 0, 0, 0.5f * c45},
      {"spot aimed at it", LightKind::kSpot, {0, 2, 0}, {0, -1, 0}, 100, 1, 0, 0, 0.5f},
      {"spot aimed away", LightKind::kSpot, {0, 2, 0}, {1, 0, 0}, 100, 1, 0, 0, 0},
      {"spot half way through its penumbra", LightKind::kSpot, {0, 2, 0}, {std::sin(0.45f), -std::cos(0.45f), 0}, 100, 1, 0, 0, 0.25f},
      {"parallel point overhead the object", LightKind::kParallelPoint, {0, 50, 0}, {0, 0, 1}, 1, 1, 0, 0, 0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FramePtr root = Frame::create();
    FramePtr holder = Frame::create(root);
    holder->set_position(nullptr, row.position);
    holder->set_orientation(nullptr, row.direction, std::abs(row.direction.y) > 0.9f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
    LightPtr light = make_light(row.kind, {0.5f, 0.5f, 0.5f, 1});
    light->range = row.range;
    light->constant = row.constant;
    light->linear = row.linear;
    light->quadratic = row.quadratic;
    light->umbra = 0.4f;
    light->penumbra = 0.5f;
    holder->add_light(light);
    const std::vector<PlacedLight> lights = collect_lights(*root);
    ASSERT_EQ(lights.size(), 1u);
    const Colour c = light_point({lights, {0, 10, -10}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, {}});
    EXPECT_NEAR(c.r, row.expected, 1e-4f);
    EXPECT_NEAR(c.g, row.expected, 1e-4f);
    EXPECT_FLOAT_EQ(c.a, 1);
  }
}

TEST(RmLighting, ColourMaterialAndHiddenFrames) {
  FramePtr root = Frame::create();
  FramePtr a = Frame::create(root);
  a->add_light(make_light(LightKind::kAmbient, {0.25f, 0.5f, 1, 1}));
  FramePtr hidden = Frame::create(root);
  hidden->add_light(make_light(LightKind::kAmbient, {1, 1, 1, 1}));
  hidden->traversal = 0;
  const std::vector<PlacedLight> lights = collect_lights(*root);
  ASSERT_EQ(lights.size(), 1u) << "lights under render-disabled frames do not shine";
  Material m;
  m.emissive = {0.1f, 0, 0, 1};
  const Colour c = light_point({lights, {}, {}}, {{0, 0, 0}, {0, 1, 0}, {0.5f, 1, 0.5f, 0.25f}, m});
  EXPECT_NEAR(c.r, 0.1f + 0.125f, 1e-5f);
  EXPECT_NEAR(c.g, 0.5f, 1e-5f);
  EXPECT_NEAR(c.b, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(c.a, 0.25f);
}

// A white light straight above a point facing up, seen from the side: the
// highlight from the eye point is the half-way vector at 45 degrees; from a
// viewer far away overhead it is the full highlight.
TEST(RmLighting, SpecularFromTheEyeOrFromADistantViewer) {
  Light light;
  light.kind = LightKind::kDirectional;
  light.colour = {1, 1, 1, 1};
  const PlacedLight placed[] = {{&light, {0, 9, 0}, {0, -1, 0}}};
  Material m;
  m.power = 4;
  m.specular = {1, 1, 1, 1};
  const SurfacePoint p{{0, 0, 0}, {0, 1, 0}, {0, 0, 0, 1}, m};
  LightingContext ctx{placed, {10, 0, 0}, {}};
  EXPECT_NEAR(light_point(ctx, p).r, 0.25f, 1e-5f);  // cos(45 deg) to the 4th
  ctx.distant_viewer = Vec3{0, 1, 0};
  EXPECT_NEAR(light_point(ctx, p).r, 1.0f, 1e-5f);
  ctx.distant_viewer = Vec3{0, 0, -1};
  EXPECT_NEAR(light_point(ctx, p).r, 0.25f, 1e-5f);
}

}  // namespace
}  // namespace vexor::rm
