/*
 * Scene-wide drawing built-ins write the project's stored settings, the render roots of the scene,
 * or both. Each setting reaches different roots: fog range goes to the main, shadow and overlay
 * roots; fog colour also goes to the background root; sort mode goes only to main and shadow.
 * Render-mode flags go to the scene's device modes. Getters read the project's stored values,
 * scale them and clamp them into 32 bits.
 */
#include "present/display_settings_builtins.h"

#include <algorithm>
#include <limits>

#include "core/engine_state.h"
#include "fixed/units.h"
#include "platform/display/surface.h"
#include "platform/rm/colour.h"
#include "present/scene.h"
#include "world/project.h"

namespace vexor {

namespace {

constexpr int32_t kBrainFogUnit = 1000;
constexpr float kFogUnitsPerWorldUnit = 512;

// The product is computed in 64 bits and then clamped: a stored 3,000,000 × 1000 exceeds INT32_MAX
// and reads as 2147483647.
int32_t held(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Out-of-range channels are pinned: 300 gives 255, -5 gives 0.
uint32_t channel(int32_t c) { return static_cast<uint32_t>(std::clamp(c, 0, 255)); }

// Fog reaches every scene but the background one.
template <typename Change>
void each_fogged_root(Change change) {
  Scene& s = scene();
  for (rm::Frame* root : {s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()})
    if (root) change(root->scene_settings);
}

}  // namespace

FogRange fog_range_from_brain(int32_t start, int32_t end) {
  // Division truncates: start 5999 and end 3000 give {3, 3}, because the smaller value becomes the
  // start.
  return {std::min(start, end) / kBrainFogUnit, end / kBrainFogUnit};
}

uint32_t fog_colour_from_brain(int32_t red, int32_t green, int32_t blue) {
  const uint32_t xrgb = channel(red) << 16 | channel(green) << 8 | channel(blue);
  // The colour goes through 5-6-5 and back, so the stored colour matches what a 16-bit display
  // shows, and alpha is forced opaque.
  return 0xFF000000u | display::unpack_565(display::pack_565(xrgb));
}

VEXOR_BUILTIN(builtin_fog_set) {
  const FogRange r = fog_range_from_brain(a1, a2);
  SceneSettings& s = project().scene;
  s.fog_start = r.start;
  s.fog_end = r.end;
  each_fogged_root([&](rm::SceneSettings& root) {
    // A stored 1024 becomes 2.0 world units.
    root.fog_start = static_cast<float>(r.start) / kFogUnitsPerWorldUnit;
    root.fog_end = static_cast<float>(r.end) / kFogUnitsPerWorldUnit;
  });
  return 0;
}

// The thousandths lost on set are not restored: fog_set with 5999 reads back 5000.
VEXOR_BUILTIN(builtin_fog_start) { return held(int64_t{project().scene.fog_start} * kBrainFogUnit); }

VEXOR_BUILTIN(builtin_fog_end) { return held(int64_t{project().scene.fog_end} * kBrainFogUnit); }

// The colour is also the scenes' background and the colour camera
// rectangles are filled with.
VEXOR_BUILTIN(builtin_fog_color_set) {
  const uint32_t argb = fog_colour_from_brain(a1, a2, a3);
  project().scene.fog_colour = argb;
  const rm::Colour c = rm::colour_from_argb(argb);
  Scene& s = scene();
  for (rm::Frame* root : {s.background_scene.get(), s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()}) {
    if (!root) continue;
    root->scene_settings.fog_colour = c;
    root->scene_settings.background = c;
  }
  return 0;
}

VEXOR_BUILTIN(builtin_clip_distance) { return held(int64_t{project().scene.clip_distance} * kPositionPerMetre); }

VEXOR_BUILTIN(builtin_sort_mode_set) {
  static constexpr rm::SortMode kModes[] = {rm::SortMode::kFrontToBack, rm::SortMode::kBackToFront,
                                            rm::SortMode::kNone};
  // 1 is front to back, 2 back to front, 3 no sorting; any other value is ignored.
  if (a1 < 1 || a1 > 3) return 0;
  Scene& s = scene();
  for (rm::Frame* root : {s.main_scene.get(), s.shadow_scene.get()})
    if (root) root->sort_mode = kModes[a1 - 1];
  return 0;
}

VEXOR_BUILTIN(builtin_poly_sort_mode_set) {
  // Only 0 and 1 are taken; other values leave the mode as it was, unlike dithering, where any
  // nonzero value turns it on.
  if (a1 == 0 || a1 == 1) scene().modes.render.sorted_transparency = a1 == 1;
  return 0;
}

VEXOR_BUILTIN(builtin_specular_set) {
  if (a1 == 0 || a1 == 1) scene().modes.render.view_dependent_specular = a1 == 1;
  return 0;
}

VEXOR_BUILTIN(builtin_dithering_set) {
  scene().modes.render.dithering = a1 != 0;
  return 0;
}

VEXOR_BUILTIN(builtin_antialias_set) {
  scene().modes.render.antialias = a1 != 0;
  return 0;
}

VEXOR_BUILTIN(builtin_state_change_optimize) {
  scene().modes.render.states_kept = a1 != 0;
  return 0;
}

// The new instance starts once this one has let go of everything (see the
// shell); the run ends at the end of this step.
VEXOR_BUILTIN(builtin_reset) {
  EngineState& e = engine();
  // Outside a packaged run the request is ignored.
  if (!e.stand_alone) return 0;
  e.restart_requested = true;
  e.exit_code = kExitRestart;
  return 0;
}

}  // namespace vexor
