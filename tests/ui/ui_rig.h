// A small rig for toolkit tests: the kit's font and panel sheet loaded, a
// cleared canvas, a headless window fed by a script, the canvas turned into
// a picture through the UI palette, and captures of the canvas as it was
// shown at a given presentation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/surface.h"

namespace vexor::test {

class UiRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A headless window driven by `script` (input-script lines), as a run
  // started with --input has.
  void drive_with(const std::string& script);
  // The canvas through the palette.
  static display::Surface picture();
  // Keep the canvas as shown by the presentation number `n` (from 1).
  void capture_at(int n);
  static display::Surface captured();
  static int presentations();
  void expect_golden(const std::string& name) const;
};

}  // namespace vexor::test
