/*
 * Checks Viewport's projection and its inverse against hand-computed pixels, and the refusal of
 * bad front, back and field values. Also checks pick, which returns the faces hit along the ray
 * under a pixel, nearest first, each with its frame path from the root. The Scene camera sits at z
 * -10 with its default orientation, facing +z as the expected values show, and renders into a 200
 * × 100 viewport.
 */
#include "platform/rm/viewport.h"

#include <gtest/gtest.h>

namespace vexor::rm {
namespace {

struct Scene {
  FramePtr root = Frame::create();
  FramePtr camera = Frame::create(root);
  Viewport viewport{camera, 0, 0, 200, 100};
  Scene() {
    camera->set_position(nullptr, {0, 0, -10});
    viewport.set_front(1);
    viewport.set_back(101);
    viewport.set_field(0.5f);
  }
};

TEST(RmViewport, TransformAndInverseTransform) {
  Scene s;
  struct Row {
    Vec3 point;
    float x, y, w;
  };
  // field 0.5 at front 1 across the shorter side (100 pixels): one unit at
  // distance 1 is 100 pixels.
  const Row rows[] = {
      {{0, 0, 0}, 100, 50, 10},
      {{1, 0, 0}, 110, 50, 10},
      {{0, 1, 0}, 100, 40, 10},
      {{-2, -3, 10}, 90, 65, 20},
  };
  // Traced for (-2, -3, 10): depth from the camera is 20, so w = 20, x = 100 - 100 × 2 / 20 = 90
  // and y = 50 + 100 × 3 / 20 = 65, with y growing downward.
  for (const Row& r : rows) {
    const Vec4 t = s.viewport.transform(r.point);
    EXPECT_NEAR(t.w, r.w, 1e-4f);
    EXPECT_NEAR(t.x / t.w, r.x, 1e-3f);
    EXPECT_NEAR(t.y / t.w, r.y, 1e-3f);
    const Vec3 back = s.viewport.inverse_transform(t);
    EXPECT_NEAR(back.x, r.point.x, 1e-3f);
    EXPECT_NEAR(back.y, r.point.y, 1e-3f);
    EXPECT_NEAR(back.z, r.point.z, 1e-2f);
  }
  // Depth 0 is the front plane.
  const Vec3 near = s.viewport.inverse_transform({100, 50, 0, 1});
  // Depth 0 at the centre pixel maps to the front plane, 1 unit ahead of the camera at z -10.
  EXPECT_NEAR(near.z, -9, 1e-4f);
  EXPECT_FALSE(s.viewport.set_front(0));
  EXPECT_FALSE(s.viewport.set_back(0.5f));
  EXPECT_FALSE(s.viewport.set_field(-1));
}

TEST(RmPick, NearestFirstAndPickDisabledFramesSkipped) {
  Scene s;
  MeshPtr box = make_box_mesh({-1, -1, -1}, {1, 1, 1});
  FramePtr near = Frame::create(s.root);
  near->name = "near";
  near->set_position(nullptr, {0, 0, 0});
  FramePtr far = Frame::create(s.root);
  far->name = "far";
  far->set_position(nullptr, {0, 0, 10});
  FramePtr hidden = Frame::create(s.root);  // nearest of all, but not pickable
  hidden->set_position(nullptr, {0, 0, -5});
  FramePtr hidden_child = Frame::create(hidden);
  for (const FramePtr& f : {far, near, hidden_child}) f->add_visual(box);  // shared visual
  hidden->traversal = kTraverseRender;
  FramePtr aside = Frame::create(s.root);
  aside->set_position(nullptr, {5, 0, 0});
  aside->add_visual(box);

  const std::vector<Pick> picks = s.viewport.pick(*s.root, 100, 50);
  // The ray through the centre pixel runs along z at x = y = 0. It misses the box at x 5, and
  // hidden_child is skipped because its parent lacks the pick flag.
  ASSERT_EQ(picks.size(), 4u);  // front and back faces of both boxes on the line
  EXPECT_EQ(picks[0].path.back(), near.get());
  EXPECT_EQ(picks[0].path.front(), s.root.get());
  EXPECT_EQ(picks[0].path.size(), 2u);
  // The near box's front face at z -1 is 9 units from the camera at z -10.
  EXPECT_NEAR(picks[0].distance, 9, 1e-4f);
  EXPECT_NEAR(picks[0].position.z, -1, 1e-4f);
  EXPECT_EQ(picks[0].face, 0) << "the box's first side faces -z";
  EXPECT_EQ(picks[1].path.back(), near.get());
  EXPECT_EQ(picks[2].path.back(), far.get());
  for (size_t i = 1; i < picks.size(); ++i) EXPECT_LE(picks[i - 1].distance, picks[i].distance);

  // Off to the side, the other box.
  const Vec4 at = s.viewport.transform({5, 0.5f, -1});
  const std::vector<Pick> side = s.viewport.pick(*s.root, at.x / at.w, at.y / at.w);
  ASSERT_FALSE(side.empty());
  EXPECT_EQ(side[0].path.back(), aside.get());

  hidden->traversal = kTraverseRender | kTraversePick;
  const std::vector<Pick> again = s.viewport.pick(*s.root, 100, 50);
  // With picking on, hidden_child adds its two faces; the first is at z -6 and has the path root,
  // hidden, hidden_child.
  ASSERT_EQ(again.size(), 6u);
  EXPECT_EQ(again[0].path.back(), hidden_child.get());
  EXPECT_EQ(again[0].path.size(), 3u);
}

}  // namespace
}  // namespace vexor::rm
