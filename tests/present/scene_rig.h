// A project run in this process up to its pictures: the data kit copied into
// a fresh working folder, a display of one of the six modes, the project's
// element lines loaded and its scene built, and render steps drawn into the
// display. Pictures are compared with tests/present/golden/<name>.png.
//
// Visual geometry belongs to the visual builder; these pictures test the
// scene, so stand_in_geometry() gives every visual object a plain box and
// every flat shape a decal of its own texels in place of whatever the
// builder made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/builtin_abi.h"
#include "core/element_record.h"
#include "platform/display/surface.h"
#include "platform/rm/frame.h"
#include "support/temp_folder.h"
#include "world/loader_fixtures.h"
#include "world/references.h"

namespace vexor::test {

class SceneRig {
 public:
  // mode_bit: the display mode (1 = 640 x 480 x 16 ... 32 = 1024 x 768 x 32).
  explicit SceneRig(int mode_bit = 2);
  ~SceneRig();
  SceneRig(const SceneRig&) = delete;
  SceneRig& operator=(const SceneRig&) = delete;

  // An element line of `type` with the kit's default aspect of that type and
  // `settings` as field 37; on, every other number 0 (a scale of 0 loads as 1).
  std::string line(int type, const std::string& settings = "") const;
  // A path inside the working folder.
  std::string path(const std::string& relative) const { return dir.file(relative); }

  // Loads the lines as the project with the scene settings at their
  // defaults, runs `before_build` (which may change them) and builds the scene.
  void load(const std::vector<std::string>& lines, const std::function<void()>& before_build = {});
  void stand_in_geometry();
  // One render step; the picture is then the display's front buffer.
  void render();
  const display::Surface& picture() const;
  void expect_golden(const std::string& name) const;

  ElementRecord& element(int i);
  // The frame of element i's current object (null when it has none).
  rm::Frame* frame_of(int i) const;

  TempFolder dir;
};

// Calls a built-in the way element 0's brain would.
inline int32_t call(BuiltinHandler h, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
                    int32_t a5 = 0) {
  return h(a1, a2, a3, a4, a5, element_ref(0));
}

}  // namespace vexor::test
