// The mesh built-ins on a loaded scene: a camera, a visual shown as a box of
// 24 corners (four to each side, each with its own normal) and an X model.
#include "present/mesh_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "builtins/handle_table.h"
#include "core/element_record.h"
#include "present/part_builtins.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Element indices follow the order in which SetUp loads the lines; the camera is element 0.
constexpr int kVisual = 1, kModel = 2;
// Position units per mesh coordinate unit, so a vertex x of 1.25 reads as 640000.
constexpr int32_t kUnit = 512000;

int32_t ref(int i) { return element_ref(i); }

class MeshBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), rig.line(kVisualType), rig.line(kModelType)});
    rig.stand_in_geometry();
    // The first four values are the path, one index per level with -1 for none, and the fifth
    // chooses the visual. This path stops at index 0 of level 0 and chooses visual 0.
    call(builtin_h_part_set, 0, -1, -1, -1, 0);
    // The visual's mesh is held so that each built-in can be checked against the mesh itself.
    mesh = part_mesh(*rig.frame_of(kVisual), 0);
    ASSERT_TRUE(mesh);
    // Each test starts with no brain arrays, so handles made in one test do not reach the next.
    handle_table_clear();
  }
  void TearDown() override { handle_table_clear(); }

  // A brain array of n words.
  static int32_t array(int n) { return handle_table().create(int64_t{n} * 4); }
  // Reads word i at byte offset 4 * i. memcpy avoids reading through a possibly unaligned int
  // pointer.
  static int32_t word(int32_t handle, int i) {
    int32_t v;
    std::memcpy(&v, handle_table().block(handle)->data + i * 4, 4);
    return v;
  }
  static void word_set(int32_t handle, int i, int32_t v) {
    std::memcpy(handle_table().block(handle)->data + i * 4, &v, 4);
  }

  SceneRig rig;
  rm::MeshPtr mesh;
};

TEST_F(MeshBuiltins, VertexPositionsInPositionUnitsOwnAndInTheScene) {
  ASSERT_EQ(call(builtin_vertices, ref(kVisual)), 24);
  const rm::Vec3 v0 = mesh->vertex(0);
  // Axis 0 of vertex 0 is its own x times kUnit.
  EXPECT_EQ(call(builtin_vertex_pos, ref(kVisual), 0, 0), int32_t(v0.x * kUnit));
  call(builtin_vertex_pos_set, ref(kVisual), 5, kUnit, -kUnit / 2, 3 * kUnit / 4);
  // The vertex is set to (1, -0.5, 0.75), then (0.25, 0, -1) is added, so vertex 5 ends at (1.25,
  // -0.5, -0.25).
  call(builtin_vertex_pos_add, ref(kVisual), 5, kUnit / 4, 0, -kUnit);
  EXPECT_EQ(mesh->vertex(5), (rm::Vec3{1.25f, -0.5f, -0.25f}));
  rig.frame_of(kVisual)->set_position(nullptr, {10, 20, 30});
  // Axes 0 to 2 read the vertex in its own frame. Axes 3 to 5 read it in the scene after the frame
  // moved to (10, 20, 30), so x is 10 + 1.25 = 11.25 units. Axes 6 and -1 read 0.
  struct Case {
    int32_t axis, read;
  } cases[] = {{0, 640000}, {1, -256000}, {2, -128000}, {3, 11 * kUnit + kUnit / 4},
               {4, 19 * kUnit + kUnit / 2}, {5, 29 * kUnit + 3 * kUnit / 4}, {6, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(call(builtin_vertex_pos, ref(kVisual), c.axis, 5), c.read) << c.axis;
  // An index at the count, or below 0, names no vertex: nothing changes.
  const std::vector<rm::Vec3> before(mesh->vertices().begin(), mesh->vertices().end());
  for (int32_t index : {24, -1, 1 << 30}) {
    call(builtin_vertex_pos_set, ref(kVisual), index, 1, 2, 3);
    call(builtin_vertex_pos_add, ref(kVisual), index, 1, 2, 3);
    EXPECT_EQ(call(builtin_vertex_pos, ref(kVisual), 0, index), 0) << index;
  }
  EXPECT_EQ(std::vector<rm::Vec3>(mesh->vertices().begin(), mesh->vertices().end()), before);
}

TEST_F(MeshBuiltins, APathThatReachesNothingLeavesEveryMeshBuiltInAtZero) {
  // 72 words give room for every vertex, so a fetch that copied anything would show.
  const int32_t h = array(3 * 24);
  auto all_zero = [&](int32_t element) {
    EXPECT_EQ(call(builtin_vertices, element), 0);
    EXPECT_EQ(call(builtin_normals, element), 0);
    EXPECT_EQ(call(builtin_vertex_pos, element, 0, 0), 0);
    EXPECT_EQ(call(builtin_vertex_u, element, 0), 0);
    call(builtin_vertices_get, element, 0, h);
    // Word 0 still reading 0 shows that the fetch copied nothing.
    EXPECT_EQ(word(h, 0), 0);
    // These three return no result; they are only run on a path that reaches nothing.
    call(builtin_env_map_update, element);
    call(builtin_normals_optimize, element);
    call(builtin_rendering_optimize, element);
  };
  // The model has children at level 0, none as far as index 99 at level 1.
  ASSERT_GT(rig.frame_of(kModel)->children().size(), 0u);
  // Index 99 at level 1 lies past the model's children.
  call(builtin_h_part_set, 0, 99, -1, -1, 0);
  all_zero(ref(kModel));
  // No visual chosen (a new run's path) on the visual, and values that are
  // not elements.
  call(builtin_h_part_set, 0, -1, -1, -1, -1);
  all_zero(ref(kVisual));
  call(builtin_h_part_set, 0, -1, -1, -1, 0);
  all_zero(12345);
  // A value with kClonedModelBit set is not taken as element 1.
  all_zero(static_cast<int32_t>(kClonedModelBit | 1));
  // With the path restored, the visual answers again, so the zeros above came from the inputs.
  EXPECT_EQ(call(builtin_vertices, ref(kVisual)), 24);
}

TEST_F(MeshBuiltins, WholeMeshCopiesToAndFromBrainArrays) {
  // The array has two leading words, then three per vertex. The second argument is the word to
  // start at.
  const int32_t h = array(2 + 3 * 24);
  call(builtin_vertices_get, ref(kVisual), 2, h);
  EXPECT_EQ(word(h, 0), 0);
  for (int i = 0; i < 24; ++i)
    for (int a = 0; a < 3; ++a) {
      const rm::Vec3 v = mesh->vertex(size_t(i));
      // Word 2 + 3i + a holds axis a of vertex i, with x first.
      EXPECT_EQ(word(h, 2 + 3 * i + a), int32_t((a == 0 ? v.x : a == 1 ? v.y : v.z) * kUnit));
    }
  // Sets y of vertex 7 to 3 units.
  word_set(h, 2 + 3 * 7 + 1, 3 * kUnit);
  call(builtin_vertices_set, ref(kVisual), 2, h);
  EXPECT_FLOAT_EQ(mesh->vertex(7).y, 3);
  // An array that ends inside an entry: only the whole entries before it count.
  const int32_t short_array = array(7);
  for (int i = 0; i < 7; ++i) word_set(short_array, i, kUnit);
  call(builtin_vertices_set, ref(kVisual), 0, short_array);
  EXPECT_EQ(mesh->vertex(1), (rm::Vec3{1, 1, 1}));
  EXPECT_NE(mesh->vertex(2), (rm::Vec3{1, 1, 1}));
  word_set(short_array, 5, 42);
  // From word 5 only two words remain, which is less than one vertex, so nothing is written.
  call(builtin_vertices_get, ref(kVisual), 5, short_array);
  EXPECT_EQ(word(short_array, 5), 42);  // no whole entry fits after word 4
  EXPECT_EQ(call(builtin_normals, ref(kVisual)), 24);
  const int32_t n = array(3 * 24);
  call(builtin_normals_get, ref(kVisual), 0, n);
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(word(n, 3 * i + 1), int32_t(mesh->normal(size_t(i)).y * kUnit)) << i;
  // Words 3 to 5 hold normal 1, set here to (0, 1, 0).
  word_set(n, 3, 0), word_set(n, 4, kUnit), word_set(n, 5, 0);
  call(builtin_normals_set, ref(kVisual), 0, n);
  EXPECT_EQ(mesh->normal(1), (rm::Vec3{0, 1, 0}));
  // A handle that names no array changes nothing.
  call(builtin_vertices_set, ref(kVisual), 0, 4000);
  EXPECT_EQ(mesh->vertex(1), (rm::Vec3{1, 1, 1}));
}

TEST_F(MeshBuiltins, TextureCoordinatesInTenThousandths) {
  call(builtin_vertex_uv_set, ref(kVisual), 3, 2500, -7500);
  EXPECT_EQ(call(builtin_vertex_u, ref(kVisual), 3), 2500);
  EXPECT_EQ(call(builtin_vertex_v, ref(kVisual), 3), -7500);
  for (int i = 0; i < 24; ++i) call(builtin_vertex_uv_set, ref(kVisual), i, 0, 0);
  // Each case gives the first and last index passed, and the order does not matter. Indices below
  // 0 start at 0, and past the last vertex the range ends at 23, so 30..40 still moves vertex 23.
  struct Case {
    int32_t first, last;
    int low, high;  // vertices moved, inclusive
  } cases[] = {{2, 4, 2, 4}, {4, 2, 2, 4}, {-5, 1, 0, 1}, {22, 1000, 22, 23}, {30, 40, 23, 23}};
  for (const Case& c : cases) {
    // Resetting every vertex first keeps one case's add from showing up in the next case.
    for (int i = 0; i < 24; ++i) call(builtin_vertex_uv_set, ref(kVisual), i, 0, 0);
    call(builtin_vertex_uv_add, ref(kVisual), c.first, c.last, 100, -200);
    for (int i = 0; i < 24; ++i) {
      const bool moved = i >= c.low && i <= c.high;
      EXPECT_EQ(call(builtin_vertex_u, ref(kVisual), i), moved ? 100 : 0) << c.first << ".." << c.last << " @" << i;
      EXPECT_EQ(call(builtin_vertex_v, ref(kVisual), i), moved ? -200 : 0) << c.first << ".." << c.last << " @" << i;
    }
  }
}

// At each corner of the box three sides meet, each with its own vertex and
// normal there: afterwards all three point out of the corner.
TEST_F(MeshBuiltins, NormalsOptimizeAveragesVerticesAtOnePlace) {
  call(builtin_normals_optimize, ref(kVisual));
  // This is each component of a unit vector along a box diagonal.
  const float third = 1 / std::sqrt(3.0f);
  // The signs of a corner's position give the outward direction: (0.5, -0.5, 0.5) expects (1/√3,
  // -1/√3, 1/√3).
  for (size_t i = 0; i < mesh->vertex_count(); ++i) {
    const rm::Vec3 p = mesh->vertex(i), n = mesh->normal(i);
    EXPECT_NEAR(n.x, std::copysign(third, p.x), 1e-5f) << i;
    EXPECT_NEAR(n.y, std::copysign(third, p.y), 1e-5f) << i;
    EXPECT_NEAR(n.z, std::copysign(third, p.z), 1e-5f) << i;
  }
  // Fewer normals than vertices: nothing to average.
  rm::Mesh bare;
  // Two corners coincide, so only the missing normals leave nothing to average.
  const rm::Vec3 tri[3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  bare.add_face(tri);
  EXPECT_FALSE(mesh_units::average_coincident_normals(bare));
}

TEST_F(MeshBuiltins, PartFrameShowSortAndDepthModes) {
  call(builtin_h_part_set, 0, -1, -1, -1, 0);
  rm::Frame* f = rig.frame_of(kVisual);
  // 0 hides the frame from both rendering and picking, 1 shows it in both, and 2 hides it as 0
  // does.
  call(builtin_h_part_show, ref(kVisual), 0);
  EXPECT_EQ(f->traversal, 0u);
  call(builtin_h_part_show, ref(kVisual), 1);
  EXPECT_EQ(f->traversal, rm::kTraverseRender | rm::kTraversePick);
  call(builtin_h_part_show, ref(kVisual), 2);
  EXPECT_EQ(f->traversal, 0u);
  const rm::SortMode sorts[] = {rm::SortMode::kFromParent, rm::SortMode::kFrontToBack, rm::SortMode::kBackToFront,
                                rm::SortMode::kNone};
  // Modes 0 to 3 map in table order. 4 lies past the table and also gives kNone.
  for (int32_t m = 0; m < 4; ++m) {
    call(builtin_h_sort_mode_set, ref(kVisual), m);
    EXPECT_EQ(f->sort_mode, sorts[m]);
  }
  call(builtin_h_sort_mode_set, ref(kVisual), 4);
  EXPECT_EQ(f->sort_mode, rm::SortMode::kNone);
  // 0 takes the parent's mode and 1 enables the depth buffer; 2, 7 and -1 all disable it.
  struct Case {
    int32_t mode;
    rm::ZBufferMode z;
  } cases[] = {{2, rm::ZBufferMode::kDisabled}, {0, rm::ZBufferMode::kFromParent}, {1, rm::ZBufferMode::kEnabled},
               {7, rm::ZBufferMode::kDisabled}, {-1, rm::ZBufferMode::kDisabled}};
  for (const Case& c : cases) {
    call(builtin_zbuffer_mode_set, ref(kVisual), c.mode);
    EXPECT_EQ(f->zbuffer, c.z) << c.mode;
  }
  // A model's child frame is reached through the path.
  call(builtin_h_part_set, 0, -1, -1, -1, 0);
  // With the path at index 0 of level 0, the model's built-ins act on its first child frame, not
  // on its own frame.
  rm::Frame* child = rig.frame_of(kModel)->children()[0].get();
  call(builtin_h_part_show, ref(kModel), 0);
  EXPECT_EQ(child->traversal, 0u);
}

TEST_F(MeshBuiltins, ChromeAndFacingListsTakeElementsAndTheirPath) {
  // The path {0, 1, -1, -1} and visual 2 are recorded with each model entry.
  call(builtin_h_part_set, 0, 1, -1, -1, 2);
  call(builtin_env_map_update, ref(kModel));
  call(builtin_env_map_update, ref(kVisual));
  call(builtin_make_flat, ref(kVisual));
  // 777 names no element, so neither list grows.
  call(builtin_make_flat, 777);
  call(builtin_env_map_update, 777);
  const Scene& s = scene();
  // Only the two env-map calls on real elements are listed, in the order they were made.
  ASSERT_EQ(s.chrome_list.size(), 2u);
  EXPECT_EQ(s.chrome_list[0].reference, ref(kModel));
  EXPECT_EQ(s.chrome_list[0].path, (std::array<int32_t, 4>{0, 1, -1, -1}));
  EXPECT_EQ(s.chrome_list[0].visual, 2);
  // A visual's part is its own frame: its entry goes no deeper.
  EXPECT_EQ(s.chrome_list[1].path, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(s.look_at_list, std::vector<int32_t>{ref(kVisual)});
}

// Elements showing the same visual file share its meshes: a vertex moved
// through one moves in the other.
TEST(MeshBuiltinsShared, TwoElementsOfOneVisualFileShareTheirVertices) {
  SceneRig rig;
  rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), rig.line(kVisualType), rig.line(kVisualType)});
  call(builtin_h_part_set, 0, -1, -1, -1, 0);
  ASSERT_GT(call(builtin_vertices, ref(1)), 0);
  // Vertex 0 of element 1 moves to (3, 2, 1).
  call(builtin_vertex_pos_set, ref(1), 0, 3 * kUnit, 2 * kUnit, kUnit);
  // Element 2 was never touched, yet it reads the same values.
  EXPECT_EQ(call(builtin_vertex_pos, ref(2), 0, 0), 3 * kUnit);
  EXPECT_EQ(call(builtin_vertex_pos, ref(2), 1, 0), 2 * kUnit);
  EXPECT_EQ(call(builtin_vertex_pos, ref(2), 2, 0), kUnit);
}

TEST(MeshUnits, ToUnitsRoundsAndHoldsInsideThirtyTwoBits) {
  // 1.5 × 512000 = 768000. 0.4 becomes 0 and -0.6 becomes -1, so values round to nearest. 1e9 ×
  // 512000 is past 32 bits and is held at INT32_MAX or INT32_MIN. NaN gives 0.
  struct Case {
    float value, per_unit;
    int32_t expected;
  } cases[] = {{1.5f, 512000, 768000},       {-0.25f, 10000, -2500},  {0.01f, 10000, 100},
               {0.4f, 1, 0},                {-0.6f, 1, -1},           {1e9f, 512000, INT32_MAX}, {-1e9f, 512000, INT32_MIN},
               {std::nanf(""), 512000, 0}};
  for (const Case& c : cases) EXPECT_EQ(mesh_units::to_units(c.value, c.per_unit), c.expected) << c.value;
}

}  // namespace
}  // namespace vexor::test
