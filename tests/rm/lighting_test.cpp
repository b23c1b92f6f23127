/*
 * Checks the lighting model from both ends. collect_lights gathers the lights attached to frames
 * into PlacedLight records, each a light with a position and a direction. light_point turns a
 * LightingContext and one SurfacePoint into a colour; the SurfacePoint holds a position, normal,
 * colour and material. Hand-traced cases pin down each light kind, attenuation, range, the spot
 * cone, the emissive and alpha rules and the specular highlights. The last test requires
 * PointLighter, built once per context, to match light_point bit for bit over a grid of setups and
 * points.
 */
#include "platform/rm/lighting.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vexor::rm {
namespace {

// One light of each kind, placed in its frame, lighting one white point at
// the origin facing up (+y). Expected values follow the lighting rules:
// diffuse = colour * max(0, n . l) * attenuation * cone.
TEST(RmLighting, EachLightKindLightsAVertex) {
  // One case: the light kind, where its holder frame sits and which way it faces, the range, the
  // constant, linear and quadratic attenuation factors, and the expected red and green of the lit
  // point.
  struct Row {
    const char* what;
    LightKind kind;
    Vec3 position, direction;
    float range = 100, constant = 1, linear = 0, quadratic = 0;
    float expected;
  };
  const float c45 = std::cos(std::numbers::pi_v<float> / 4);
  // The light colour is 0.5 grey, so full light gives 0.5. Linear fall-off at distance 2 gives 1 /
  // (0 + 1 × 2) = 0.5, so 0.25. Quadratic fall-off gives 1 / (1 + 2²) = 0.2, so 0.1. A range of
  // 1.5 is shorter than the distance of 2, so 0. The spot aimed 0.45 rad off lies midway between
  // umbra 0.4 and penumbra 0.5 and is expected to give 0.25. The parallel point light still gives
  // 0.5 at distance 50 with range 1.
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
    // When the direction is nearly vertical (|y| > 0.9), the up vector becomes +z, because an up
    // vector parallel to the direction would not fix the frame's turn about it.
    holder->set_orientation(nullptr, row.direction, std::abs(row.direction.y) > 0.9f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
    LightPtr light = make_light(row.kind, {0.5f, 0.5f, 0.5f, 1});
    light->range = row.range;
    light->constant = row.constant;
    light->linear = row.linear;
    light->quadratic = row.quadratic;
    light->umbra = 0.4f;
    light->penumbra = 0.5f;
    holder->add_light(light);
    // The root has one child holding one light, so exactly one PlacedLight is expected; its
    // position and direction come from the holder frame.
    const std::vector<PlacedLight> lights = collect_lights(*root);
    ASSERT_EQ(lights.size(), 1u);
    // The point is white, at the origin, with its normal up, so each channel equals the light's
    // contribution; the context's second field is the eye point.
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
  // A traversal of 0 clears every flag, the render one included, so collect_lights leaves out this
  // frame's white light.
  hidden->traversal = 0;
  const std::vector<PlacedLight> lights = collect_lights(*root);
  ASSERT_EQ(lights.size(), 1u) << "lights under render-disabled frames do not shine";
  Material m;
  m.emissive = {0.1f, 0, 0, 1};
  const Colour c = light_point({lights, {}, {}}, {{0, 0, 0}, {0, 1, 0}, {0.5f, 1, 0.5f, 0.25f}, m});
  // Emissive adds to the lit colour: red is 0.1 + 0.25 × 0.5, green 0.5 × 1, blue 1 × 0.5. Alpha
  // is the surface's 0.25, not the light's 1.
  EXPECT_NEAR(c.r, 0.1f + 0.125f, 1e-5f);
  EXPECT_NEAR(c.g, 0.5f, 1e-5f);
  EXPECT_NEAR(c.b, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(c.a, 0.25f);
}

// A white light straight above a point facing up, seen from the side: the
// highlight from the eye point is the half-way vector at 45 degrees; from a
// viewer far away overhead it is the full highlight.
TEST(RmLighting, SpecularFromTheEyeOrFromADistantViewer) {
  // The light is placed by hand with a PlacedLight, without frames; the surface colour is black,
  // so only the specular term shows.
  Light light;
  light.kind = LightKind::kDirectional;
  light.colour = {1, 1, 1, 1};
  const PlacedLight placed[] = {{&light, {0, 9, 0}, {0, -1, 0}}};
  Material m;
  m.power = 4;
  m.specular = {1, 1, 1, 1};
  const SurfacePoint p{{0, 0, 0}, {0, 1, 0}, {0, 0, 0, 1}, m};
  // Eye at (10, 0, 0): the light lies along +y and the eye along +x, so the half-way vector (1, 1,
  // 0)/√2 has n · h = 0.7071, and 0.7071⁴ = 0.25.
  LightingContext ctx{placed, {10, 0, 0}, {}};
  EXPECT_NEAR(light_point(ctx, p).r, 0.25f, 1e-5f);  // cos(45 deg) to the 4th
  // A distant viewer replaces the eye: from overhead the half-way vector is +y itself, so n · h =
  // 1; from (0, 0, -1) it is (0, 1, -1)/√2, again 0.25.
  ctx.distant_viewer = Vec3{0, 1, 0};
  EXPECT_NEAR(light_point(ctx, p).r, 1.0f, 1e-5f);
  ctx.distant_viewer = Vec3{0, 0, -1};
  EXPECT_NEAR(light_point(ctx, p).r, 0.25f, 1e-5f);
}

// Compares floats by their bit patterns, so a one-ulp rounding difference that EXPECT_FLOAT_EQ
// would accept still fails.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// PointLighter against light_point, bit for bit: mixes of every light kind
// (with an ambient light between the others, so that the order of the sums
// matters), highlights from the eye and from afar, and points on a light,
// beyond its range, inside and outside a spot's cone, with zero normals.
TEST(RmLighting, PointLighterGivesLightPointsColours) {
  // Every light gets range 6 and linear 0.3 and quadratic 0.05 fall-off, so both attenuation and
  // the range cut-off vary across the sample positions.
  auto light = [](LightKind kind, Colour c) {
    Light l;
    l.kind = kind;
    l.colour = c;
    l.range = 6;
    l.linear = 0.3f;
    l.quadratic = 0.05f;
    return l;
  };
  const Light point = light(LightKind::kPoint, {0.7f, 0.2f, 0.1f, 1});
  const Light spot = light(LightKind::kSpot, {0.3f, 0.9f, 0.4f, 1});
  const Light directional = light(LightKind::kDirectional, {0.6f, 0.6f, 0.7f, 1});
  const Light parallel = light(LightKind::kParallelPoint, {0.2f, 0.3f, 0.9f, 1});
  const Light ambient = light(LightKind::kAmbient, {0.11f, 0.13f, 0.17f, 1});
  const Light ambient2 = light(LightKind::kAmbient, {0.07f, 0.05f, 0.03f, 1});
  const PlacedLight p_point{&point, {1, 2, -1}, {0, 0, 1}};
  const PlacedLight p_spot{&spot, {0, 3, 0}, normalise({0.1f, -1, 0.05f})};
  const PlacedLight p_dir{&directional, {}, normalise({0.5f, -1, 0.8f})};
  const PlacedLight p_par{&parallel, {4, 5, -3}, {0, 0, 1}};
  // Two ambient lights let a setup put ambient terms between other lights, so any change in the
  // order of the sums shows in the low bits.
  const PlacedLight p_amb{&ambient, {}, {0, 0, 1}}, p_amb2{&ambient2, {}, {0, 0, 1}};
  const std::vector<std::vector<PlacedLight>> setups = {
      {},
      {p_amb},
      {p_dir, p_amb},
      {p_amb, p_point, p_amb2, p_spot},
      {p_par, p_dir, p_amb, p_point, p_spot, p_amb2},
      {p_spot, p_spot, p_dir},
  };
  Material shiny;
  shiny.power = 7.5f;
  shiny.specular = {0.8f, 0.6f, 0.4f, 1};
  shiny.emissive = {0.05f, 0, 0.02f, 1};
  const Material materials[] = {{}, shiny};
  // Positions include the exact places of the point and spot lights (zero distance) and (9, 0, 9),
  // farther than range 6 from every positioned light.
  const Vec3 positions[] = {{0, 0, 0}, {1, 2, -1} /* on the point light */, {0.3f, 1.5f, 0.2f}, {9, 0, 9},
                            {0, 3, 0} /* on the spot */, {-0.4f, 0.1f, 0.9f}};
  // The last normal is zero, so the n · l and highlight terms meet a degenerate normal.
  const Vec3 normals[] = {{0, 1, 0}, normalise({0.3f, 0.8f, -0.5f}), normalise({-1, -0.2f, 0.1f}), {}};
  const std::optional<Vec3> viewers[] = {std::nullopt, normalise({0.2f, 0.4f, -1})};
  for (size_t si = 0; si < setups.size(); ++si)
    for (const std::optional<Vec3>& viewer : viewers) {
      const LightingContext ctx{setups[si], {0.5f, 2.5f, -6}, {0.2f, 0.1f, -0.3f}, viewer};
      // One lighter serves every material, position and normal of its context.
      const PointLighter lighter(ctx);
      for (const Material& m : materials)
        for (Vec3 pos : positions)
          for (Vec3 n : normals) {
            SCOPED_TRACE(::testing::Message() << "setup " << si << " viewer " << viewer.has_value() << " power "
                                              << m.power << " at " << pos.x << "," << pos.y << "," << pos.z
                                              << " normal " << n.x << "," << n.y << "," << n.z);
            const SurfacePoint p{pos, n, {0.9f, 0.8f, 0.7f, 0.6f}, m};
            const Colour want = light_point(ctx, p), got = lighter.light(p);
            EXPECT_EQ(bits(got.r), bits(want.r));
            EXPECT_EQ(bits(got.g), bits(want.g));
            EXPECT_EQ(bits(got.b), bits(want.b));
            EXPECT_EQ(bits(got.a), bits(want.a));
          }
    }
}

}  // namespace
}  // namespace vexor::rm
