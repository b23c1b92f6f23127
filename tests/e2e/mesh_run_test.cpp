// Mesh, model and scene-setting built-ins run by brains through the engine
// binary: pictures (tests/e2e/golden/<name>.png, VEXOR_UPDATE_GOLDEN=1
// writes them) where the player sees the change, state dumps where not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/display/display.h"
#include "platform/profile/profile.h"
#include "present/visual_fixtures.h"
#include "support/golden.h"
#include "world/line_fields.h"
#include "world/loader_fixtures.h"

namespace vexor::test {
namespace {

constexpr const char* kFullScreen = "0/0/639/479/0/20&40/8";

class MeshRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_vexor(dir_.path(), {"init", "."}), 0);
    write_display_mode(dir_, kMode640x480x32);
    dir_.write("3dsfiles/cube.3ds", model_3ds(cube_triangles()));
    std::vector<Triangle3ds> card = cube_triangles();
    for (Triangle3ds& t : card)
      for (int k = 0; k < 3; ++k) t[size_t(3 * k)] *= 1.6f, t[size_t(3 * k + 2)] *= 0.05f;
    dir_.write("3dsfiles/card.3ds", model_3ds(card));
    PartSpec part;
    part.model = "./3dsfiles/cube.3ds";
    part.red = 220, part.green = 120, part.blue = 60;
    dir_.write("visuals/cube.v3d", visual_file({part}));
    part.model = "./3dsfiles/card.3ds";
    part.red = 60, part.green = 160, part.blue = 220;
    dir_.write("visuals/card.v3d", visual_file({part}));
    part.model = "./3dsfiles/cube.3ds";
    part.red = part.green = part.blue = 255;
    part.mode = 5;  // chrome wrap of the kit's default image
    part.scale = 268435;
    dir_.write("visuals/chrome.v3d", visual_file({part}));
  }

  // An element line on the kit's default aspect of `type`, switched on.
  static std::string kit_line(int type, const std::string& settings = "") {
    const std::string aspect = kit_aspect(type);
    std::string line = element_line(type, aspect.empty() ? "-" : "./" + aspect, settings);
    set_line_field(&line, 3, "./sounds/null_.wav");
    set_line_field(&line, 33, "1");
    return line;
  }
  static std::string visual(const std::string& file, const char* x, const char* y, const char* z,
                            const char* turn_y = "0") {
    std::string line = kit_line(kVisualType);
    set_line_field(&line, 2, "./visuals/" + file);
    set_line_field(&line, 5, x);
    set_line_field(&line, 6, y);
    set_line_field(&line, 7, z);
    set_line_field(&line, 12, turn_y);
    return line;
  }
  // The camera at the origin looking along z, a light from above and in
  // front, some ambient light, then `more`.
  static std::vector<std::string> scene_with(const std::vector<std::string>& more) {
    std::vector<std::string> lines = {kit_line(kCameraType, kFullScreen)};
    lines.insert(lines.end(), more.begin(), more.end());
    std::string sun = kit_line(kLightType, "3/255-255-255/0");
    set_line_field(&sun, 11, "45");
    set_line_field(&sun, 12, "20");
    lines.push_back(sun);
    lines.push_back(kit_line(kLightType, "0/60-60-60/0"));
    return lines;
  }

  // Runs p.prj for `steps` steps, keeps the state dump and checks the
  // picture after step `shot` against the golden image `name`.
  display::Surface shoot(const std::string& name, int steps, int shot) {
    const std::string png = name + ".png";
    EXPECT_EQ(run_vexor(dir_.path(), {"run", "p.prj", "--headless", "--steps", std::to_string(steps), "--screenshot",
                                      png, "--screenshot-step", std::to_string(shot), "--dump-state", "dump.json"}),
              0)
        << name;
    dump_ = dir_.read("dump.json");
    for (const std::string& box : dump_boxes(dump_)) ADD_FAILURE() << box;
    return expect_screenshot_golden(dir_.file(png), "tests/e2e/golden", name);
  }

  TempFolder dir_;
  std::string dump_;
};

// Variables in the order brains declare them.
constexpr int kVar1 = 255, kVar2 = 254, kVar3 = 253, kVar4 = 252, kVar5 = 251, kVar6 = 250;

// The cube's first corner is pulled up and out once; the same brain reads
// the mesh back.
TEST_F(MeshRun, AVertexMovedByABrain) {
  write_project_lines(dir_, "p", scene_with({visual("cube.v3d", "0", "0", "3", "30")}),
                      {brain_lines({"var n", "var count", "var wy", "var u", "var before", "n=n+1",
                                  "h_part_set(0,-1,-1,-1,0)", "if n=1", "before=vertex_pos(element#1,1,0)",
                                  "vertex_pos_add(element#1,0,-256000,512000,0)", "vertex_uv_set(element#1,0,2500,7500)",
                                  "endif", "count=vertices(element#1)", "wy=vertex_pos(element#1,4,0)",
                                  "u=vertex_u(element#1,0)"})});
  const display::Surface moved = shoot("vertex_moved", 2, 2);
  EXPECT_EQ(dump_record(dump_, 0, kVar2), 36);  // twelve triangles, three corners each
  EXPECT_EQ(dump_record(dump_, 0, kVar3), dump_record(dump_, 0, kVar5) + 512000);
  EXPECT_EQ(dump_record(dump_, 0, kVar4), 2500);
  write_project_lines(dir_, "p", scene_with({visual("cube.v3d", "0", "0", "3", "30")}));
  const display::Surface plain = shoot("vertex_unmoved", 2, 2);
  EXPECT_GT(differing_pixels(moved, plain, 0, 0, 640, 480), 500);
}

// The chrome cube turns 20 degrees a step and is re-mapped for the camera
// every step; without the re-mapping its wrap turns with it.
TEST_F(MeshRun, AChromeModelTurning) {
  const std::string turn = "rotation_y_add(element#1,10240)";
  write_project_lines(dir_, "p", scene_with({visual("chrome.v3d", "0", "0", "2.5")}),
                      {brain_lines({"h_part_set(0,-1,-1,-1,0)", turn, "env_map_update(element#1)"})});
  const display::Surface early = shoot("chrome_step_2", 4, 2);
  const display::Surface late = shoot("chrome_step_4", 4, 4);
  EXPECT_GT(differing_pixels(early, late, 0, 0, 640, 480), 1000);
  write_project_lines(dir_, "p", scene_with({visual("chrome.v3d", "0", "0", "2.5")}), {brain_lines({turn})});
  const display::Surface wrapped = shoot("chrome_off_step_4", 4, 4);
  EXPECT_GT(differing_pixels(late, wrapped, 0, 0, 640, 480), 1000);
}

// A card turned almost edge-on to the camera, off to the side; make_flat
// turns it to face the camera each frame.
TEST_F(MeshRun, AFlatFacingTheCamera) {
  const std::vector<std::string> lines = scene_with({visual("card.v3d", "0.8", "0", "3", "75")});
  write_project_lines(dir_, "p", lines, {brain_lines({"make_flat(element#1)"})});
  const display::Surface facing = shoot("make_flat", 2, 2);
  write_project_lines(dir_, "p", lines);
  const display::Surface edge_on = shoot("make_flat_off", 2, 2);
  EXPECT_GT(differing_pixels(facing, edge_on, 0, 0, 640, 480), 3000);
}

// Boxes from 12 m to 29 m away; the brain turns fog on, draws it in from
// 10 m to 20 m and gives it a blue-grey colour, which the camera's fill
// takes too.
TEST_F(MeshRun, FogChangedByABrain) {
  std::vector<std::string> boxes;
  const char* z[] = {"12", "16", "20", "29"};
  const char* x[] = {"-4.5", "-1.5", "1.5", "4.5"};
  for (int i = 0; i < 4; ++i) {
    boxes.push_back(visual("cube.v3d", x[i], "0", z[i]));
    for (int f = 42; f <= 44; ++f) set_line_field(&boxes.back(), f, "3");
  }
  write_project_lines(dir_, "p", scene_with(boxes),
                      {brain_lines({"var fs", "var fe", "background3d_set(2)", "fogeffect_set(1)", "fog_set(5120000,10240000)",
                              "fog_color_set(90,120,160)", "fs=fog_start()", "fe=fog_end()"})});
  const display::Surface fogged = shoot("fog_set_by_brain", 2, 2);
  EXPECT_EQ(dump_record(dump_, 0, kVar1), 5120000);
  EXPECT_EQ(dump_record(dump_, 0, kVar2), 10240000);
  // The fill in the corner is the fog colour as 16 bits keep it.
  EXPECT_EQ(fogged.read(2, 2), 0x5A79A5u);
  write_project_lines(dir_, "p", scene_with(boxes), {brain_lines({"background3d_set(2)"})});
  const display::Surface clear = shoot("fog_set_by_brain_off", 2, 2);
  // Even the nearest box, at 12 m, is inside the new fog; the farthest, at
  // 29 m, is lost in it.
  EXPECT_NE(fogged.read(210, 240), clear.read(210, 240));
  EXPECT_EQ(fogged.read(368, 240), 0x5A79A5u);
  EXPECT_NE(clear.read(368, 240), 0u);
}

// A flat shape (the kit's error image) drawn 2.5 units wide and 1.2 high.
TEST_F(MeshRun, AFlatShapeScaledByABrain) {
  std::string flat = kit_line(kFlatType);
  set_line_field(&flat, 7, "4");
  write_project_lines(dir_, "p", scene_with({flat}),
                      {brain_lines({"var sx", "var sy", "flat_scale_set(element#1,2500,1200)", "sx=flat_scale_x(element#1)",
                              "sy=flat_scale_y(element#1)"})});
  shoot("flat_scaled", 2, 2);
  EXPECT_EQ(dump_record(dump_, 0, kVar1), 2500);
  EXPECT_EQ(dump_record(dump_, 0, kVar2), 1200);
  EXPECT_EQ(dump_record(dump_, 1, 31), 2500);  // scale_x of the record
}

// What a run shows no picture of: a model's animation settings, a scaled
// visual's area, the clip distance and the normal count, and reset outside
// a packaged game (nothing happens).
TEST_F(MeshRun, ValuesReadBackInARun) {
  std::string model = kit_line(kModelType);
  set_line_field(&model, 7, "5");
  write_project_lines(
      dir_, "p", scene_with({visual("cube.v3d", "0", "0", "3"), model}),
      {brain_lines({"var speed", "var start", "var end", "var clip", "var normals", "var tick", "h_part_set(0,-1,-1,-1,0)",
              "h_animation_speed_set(element#2,500)", "h_animation_range_set(element#2,1000,9000)",
              "h_animation_tick_set(element#2,4000)", "speed=h_animation_speed(element#2)",
              "start=h_animation_range_start(element#2)", "end=h_animation_range_end(element#2)",
              "tick=h_animation_tick(element#2)", "clip=clip_distance()", "normals=normals(element#1)",
              "scale_set(element#1,2000,500,1500)", "reset()"})});
  shoot("values_scene", 3, 3);
  EXPECT_EQ(dump_record(dump_, 0, kVar1), 500);
  EXPECT_EQ(dump_record(dump_, 0, kVar2), 1000);
  EXPECT_EQ(dump_record(dump_, 0, kVar3), 9000);
  EXPECT_EQ(dump_record(dump_, 0, kVar4), 30 * 512000);
  EXPECT_EQ(dump_record(dump_, 0, kVar5), 36);
  EXPECT_EQ(dump_record(dump_, 0, kVar6), 4000);
  const int area[6] = {1000, 250, 750, -1000, -250, -750};
  for (int a = 0; a < 6; ++a) EXPECT_EQ(dump_record(dump_, 1, 15 + a), area[a]) << a;
  EXPECT_EQ(dump_int(dump_, "logic_steps"), 3);
  EXPECT_EQ(dump_int(dump_, "exit_code"), -1);
  EXPECT_EQ(dump_int(dump_, "restart"), 0);
}

}  // namespace
}  // namespace vexor::test
