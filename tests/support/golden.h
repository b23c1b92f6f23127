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

}  // namespace vexor::test
