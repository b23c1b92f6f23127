// Golden images: a drawn surface compared pixel for pixel with a PNG kept in
// the source tree. With VEXOR_UPDATE_GOLDEN=1 in the environment the PNG is
// written instead; a mismatch saves the drawn image beside the system's
// temporary files and names it in the failure.
#pragma once

#include <string>

#include "platform/display/surface.h"

namespace vexor::test {

// `folder` is relative to the source tree, e.g. "tests/raster/golden".
void expect_golden_in(const display::Surface& surface, const std::string& folder, const std::string& name);

// Count of pixels inside [x0, x1) x [y0, y1) where the two surfaces differ.
int differing_pixels(const display::Surface& a, const display::Surface& b, int x0, int y0, int x1, int y1);

// A screenshot PNG a run wrote, compared with the golden `name` in `folder`
// and returned; a file that cannot be read fails the test and gives a 1 x 1
// surface.
display::Surface expect_screenshot_golden(const std::string& png_path, const std::string& folder,
                                          const std::string& name);

}  // namespace vexor::test
