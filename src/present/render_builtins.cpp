/*
 * Binds the render and display built-ins to the render pass and the scene modes. A static
 * initialiser stores render_now and flash_display in the subsystem hooks.
 */
#include "present/render_builtins.h"

#include <string>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "builtins/subsystem_hooks.h"
#include "present/full_screen_image.h"
#include "present/render_pass.h"
#include "present/scene.h"

namespace vexor {

namespace {

void render_now() { render_pass(true); }

// A pause or a save shows the frame as it stands first; `flash` fills the
// screen.
[[maybe_unused]] const bool kHookInstalled = [] {
  subsystem_hooks().render_current_frame = render_now;
  subsystem_hooks().flash_screen = flash_display;
  return true;
}();

}  // namespace

VEXOR_BUILTIN(builtin_render) {
  render_now();
  return 0;
}

VEXOR_BUILTIN(builtin_bmp_show) {
  std::string path;
  // Nothing is shown when the argument is not text or when brain_charge_work refuses the cost of
  // kWorkPerMediaOpen.
  if (text_argument(a1, &path) && brain_charge_work(kWorkPerMediaOpen)) show_full_screen_image(path);
  return 0;
}

VEXOR_BUILTIN(builtin_clear) {
  clear_display();
  return 0;
}

VEXOR_BUILTIN(builtin_fogeffect_set) {
  Scene& s = scene();
  // Any of the three roots not yet built is skipped, and any non-zero flag turns fog on.
  for (rm::Frame* root : {s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()})
    if (root) root->scene_settings.fog = a1 != 0;
  return 0;
}

VEXOR_BUILTIN(builtin_flats_priority_set) {
  // Only bit 0 is kept, so 2 turns priority off and 3 turns it on.
  scene().modes.flats_priority = a1 & 1;
  return 0;
}

VEXOR_BUILTIN(builtin_background3d_set) {
  scene().modes.background_mode = a1;
  return 0;
}

}  // namespace vexor
