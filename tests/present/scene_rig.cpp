/*
 * Prepares engine state for scene tests on a fresh copy of the kit folder, with a display for one
 * mode bit. It also builds element lines, loads a project and builds its scene. The usual order is
 * construct, then line and load, then stand_in_geometry where needed, then render; after that,
 * picture, element and frame_of read the results. stand_in_geometry swaps loaded visuals for
 * coloured unit boxes and turns flat shapes into textures. The destructor tears the scene down
 * before releasing the display.
 */
#include "present/scene_rig.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "core/arena.h"
#include "core/engine_state.h"
#include "core/run_state.h"
#include "fixed/lookup_tables.h"
#include "platform/display/display.h"
#include "platform/fs/fs.h"
#include "platform/rm/mesh.h"
#include "present/display_geometry.h"
#include "present/scene.h"
#include "sim/render_step.h"
#include "support/golden.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/loader_fixtures.h"
#include "world/project.h"
#include "world/project_loader.h"
#include "world/references.h"

namespace vexor::test {

namespace {

// Colours of the stand-in boxes, by object index.
constexpr uint32_t kBoxColours[] = {0xFFD04020, 0xFF30A0E0, 0xFFE0C030, 0xFF60C060, 0xFFC060C0};

// Detaches the old frame from its parent before making a new child of parent, so the old frame no
// longer hangs in the old hierarchy.
void replace_frame(rm::FramePtr& slot, const rm::FramePtr& parent) {
  if (slot && slot->parent()) slot->parent()->remove_child(slot);
  slot = rm::Frame::create(parent);
}

}  // namespace

// Folder paths are set before load_lookup_tables, which reads from the data folder. Run state is
// reset so no flags carry over between tests.
SceneRig::SceneRig(int mode_bit) {
  EXPECT_TRUE(fs::copy_tree(VEXOR_KIT_DIR, dir.path()));
  EngineState& s = engine();
  s.working_folder = dir.path();
  s.data_folder = dir.path() + "data/";
  s.temp_file = dir.path() + "temp.tmp";
  s.stand_alone = false;
  s.randomise = false;
  s.render_enabled = true;
  s.display = std::make_unique<display::FlipChain>(*display::display_mode_for_bit(mode_bit));
  load_lookup_tables(s.data_folder);
  run_state() = RunState{};
}

// The scene is torn down while the display it draws to still exists.
SceneRig::~SceneRig() {
  scene_teardown();
  engine().display.reset();
}

// An element type with no kit aspect gets an empty file path. Field 33 is set to 1 on every line;
// tests clear it to switch an element off.
std::string SceneRig::line(int type, const std::string& settings) const {
  const std::string kit = kit_aspect(type);
  std::string l = element_line(type, kit.empty() ? std::string() : dir.file(kit), settings);
  set_line_field(&l, 33, "1");
  return l;
}

// Scene settings, hood path and repetitions are reset before loading, so earlier tests leave
// nothing behind. The loader receives the mode's scale percentage.
void SceneRig::load(const std::vector<std::string>& lines, const std::function<void()>& before_build) {
  use_project(dir, lines);
  ProjectTable& p = project();
  p.scene = SceneSettings{};
  p.hood_path.clear();
  p.hood_repetitions = 1;
  LoadOptions options;
  options.display_scale_percent = display_scale_percent();
  load_project_objects(options);
  if (before_build) before_build();
  scene_setup();
}

// Only visuals and flat shapes are replaced; other objects keep what the build made. Box colours
// cycle by object index, so object 7 takes the third colour.
void SceneRig::stand_in_geometry() {
  Scene& s = scene();
  const Arena& a = arena();
  for (int k = 0; k < loader_state().object_count; ++k) {
    SceneObject& o = s.objects[k];
    const ObjectRecord& r = a.objects[k];
    if (r.kind_tag == kind::kVisual) {
      replace_frame(o.frame, s.main_scene);
      rm::MeshPtr box = rm::make_box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
      box->set_colour(rm::colour_from_argb(kBoxColours[k % std::size(kBoxColours)]));
      o.frame->add_visual(box);
    } else if (r.kind_tag == kind::kFlatShape) {
      // The third and fourth integers give the flat's width and height; its arena data must hold w
      // * h 32-bit texels before they are copied. Any texel with a zero alpha byte turns
      // transparency on.
      const int32_t w = r.ints()[2], h = r.ints()[3];
      ASSERT_TRUE(arena_contains(r.data, size_t(w) * size_t(h) * 4));
      const uint32_t* texels = arena_pointer<const uint32_t>(r.data);
      std::vector<uint32_t> pixels(texels, texels + size_t(w) * size_t(h));
      bool keyed = false;
      for (uint32_t t : pixels) keyed |= (t >> 24) == 0;
      o.flat_texture = rm::Texture::from_pixels(w, h, std::move(pixels));
      ASSERT_TRUE(o.flat_texture);
      o.flat_texture->transparency = keyed;
      o.flat_texture->decal.origin_x = float(w) / 2;
      o.flat_texture->decal.origin_y = float(h) / 2;
      replace_frame(o.frame, s.overlay_scene);
      o.frame->add_visual(o.flat_texture);
    }
  }
}

// Clears first_render before each step, so every render runs as a later one.
void SceneRig::render() {
  run_state().first_render = false;
  render_step();
}

const display::Surface& SceneRig::picture() const { return engine().display->front(); }

void SceneRig::expect_golden(const std::string& name) const {
  expect_golden_in(picture(), "tests/present/golden", name);
}

ElementRecord& SceneRig::element(int i) { return arena().elements[i]; }

// Returns null when the element's current frame reference is not a valid object reference.
rm::Frame* SceneRig::frame_of(int i) const {
  const int32_t ref = arena().elements[i].current_frame;
  return valid_object_ref(ref) ? scene().objects[object_index(ref)].frame.get() : nullptr;
}

}  // namespace vexor::test
