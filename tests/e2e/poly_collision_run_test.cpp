// The polygon collision test run through the engine binary: two cubes that
// overlap and a third far away, each a VISUAL whose brain tests its part
// against another's every step and keeps what it saw.
#include <gtest/gtest.h>

#include <string>

#include "e2e/project_fixture.h"
#include "present/visual_fixtures.h"
#include "world/line_fields.h"
#include "world/loader_fixtures.h"

namespace vexor::test {
namespace {

// Variables in the order the brains declare them.
constexpr int kSteps = 255, kFirst = 254, kResult = 253, kPointX = 252, kNormal1X = 251, kNormal2X = 250,
              kFar = 249, kOtherType = 248, kNormalX = 247;

std::string cube_at(const char* x) {
  std::string line = element_line(kVisualType, "./visuals/cube.v3d");
  set_line_field(&line, 3, "./sounds/null_.wav");
  set_line_field(&line, 5, x);
  set_line_field(&line, 7, "4");
  set_line_field(&line, 33, "1");
  return line;
}

// `element#n` is the element n places after the running one.
std::string brain(const std::string& test, const std::string& far) {
  return "var n\r\nvar first\r\nvar r\r\nvar px\r\nvar n1x\r\nvar n2x\r\nvar far\r\nvar other\r\nvar nx\r\n"
         "n=n+1\r\nh_cpart1_set(0,-1,-1,-1,0)\r\nh_cpart2_set(0,-1,-1,-1,0)\r\n"
         "r=" + test + "\r\nif r<>0\r\nif first=0\r\nfirst=n\r\nendif\r\nendif\r\n"
         "px=h_cpoint_x(0)\r\nn1x=h_cnormal_x(1)\r\nn2x=h_cnormal_x(2)\r\nother=h_cpoint_y(7)\r\nnx=h_cnormal_x(0)\r\n"
         "far=far+h_poly_collision(element," + far + ",0)\r\n";
}

TEST(PolyCollisionRun, OverlappingCubesMeetFromTheSixthFrameAndAFarOneNever) {
  TempFolder dir;
  ASSERT_EQ(run_vexor(dir.path(), {"init", "."}), 0);
  dir.write("3dsfiles/cube.3ds", model_3ds(cube_triangles()));
  PartSpec part;
  part.model = "./3dsfiles/cube.3ds";
  dir.write("visuals/cube.v3d", visual_file({part}));
  // Cubes of side 1 at x = 0 and x = 0.6 overlap over x 0.1 .. 0.5.
  write_project_lines(dir, "p", {cube_at("0"), cube_at("0.6"), cube_at("5")},
                      {brain("h_poly_collision(element,element#1,0)", "element#2"),
                       brain("h_poly_collision(element#-1,element,1)", "element#1")});
  ASSERT_EQ(run_vexor(dir.path(), {"run", "p.prj", "--headless", "--dump-state", "dump.json", "--steps", "8"}), 0);
  const std::string dump = dir.read("dump.json");
  for (const std::string& box : dump_boxes(dump)) ADD_FAILURE() << box;
  for (int e : {0, 1}) {
    SCOPED_TRACE(e == 0 ? "triangles" : "boxes only");
    // Four warm-up passes and the first step see nothing yet.
    EXPECT_EQ(dump_record(dump, e, kSteps), 12);
    EXPECT_EQ(dump_record(dump, e, kFirst), 6);
    EXPECT_EQ(dump_record(dump, e, kResult), -1);
    EXPECT_EQ(dump_record(dump, e, kFar), 0);
    EXPECT_EQ(dump_record(dump, e, kOtherType), 7);
  }
  // Element 0 read its own contact: the overlap centre, and normals from
  // the meeting faces, part 1's towards +x and part 2's towards -x.
  EXPECT_NEAR(dump_record(dump, 0, kPointX), 153600, 1);
  EXPECT_GT(dump_record(dump, 0, kNormal1X), 256000);
  EXPECT_LT(dump_record(dump, 0, kNormal2X), -256000);
  // The far test after it left the contact alone (its boxes never met).
  EXPECT_NEAR(dump_record(dump, 1, kPointX), 153600, 1);
  // Boxes only: part normals cleared; the normal is part 1's position
  // minus part 2's, read in element 1 before its far test.
  EXPECT_EQ(dump_record(dump, 1, kNormal1X), 0);
  EXPECT_EQ(dump_record(dump, 1, kNormal2X), 0);
  EXPECT_EQ(dump_record(dump, 1, kNormalX), -307200);
  // With triangles the reported normal is one of the two part normals.
  const long long reported = dump_record(dump, 0, kNormalX);
  EXPECT_TRUE(reported == dump_record(dump, 0, kNormal1X) || reported == dump_record(dump, 0, kNormal2X)) << reported;
}

}  // namespace
}  // namespace vexor::test
