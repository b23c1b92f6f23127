/*
 * Compares a surface with a golden PNG at VEXOR_SOURCE_DIR/folder/name.png, or rewrites that PNG
 * instead when VEXOR_UPDATE_GOLDEN is exactly "1". expect_screenshot_golden loads a PNG written
 * elsewhere and runs the same comparison on it. differing_pixels counts mismatches inside a
 * rectangle.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/display/display.h"

namespace vexor::test {

void expect_golden_in(const display::Surface& surface, const std::string& folder, const std::string& name) {
  const std::string path = std::string(VEXOR_SOURCE_DIR) + "/" + folder + "/" + name + ".png";
  std::string error;
  const char* update = std::getenv("VEXOR_UPDATE_GOLDEN");
  // Any other value, such as "0" or "true", compares instead of writing.
  if (update && std::string(update) == "1") {
    EXPECT_TRUE(display::save_png(surface, path, &error)) << error;
    return;
  }
  const auto golden = display::load_png(path, &error);
  // ASSERT returns from this function only; a missing or differently sized golden ends the check
  // before any pixel is read.
  ASSERT_TRUE(golden) << error << " (run with VEXOR_UPDATE_GOLDEN=1 to create it)";
  ASSERT_EQ(golden->width(), surface.width()) << name;
  ASSERT_EQ(golden->height(), surface.height()) << name;
  int wrong = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x)
      if (golden->read(x, y) != surface.read(x, y) && wrong++ == 0) first_x = x, first_y = y;
  if (wrong > 0) {
    const std::string actual = (std::filesystem::temp_directory_path() / (name + ".actual.png")).string();
    display::save_png(surface, actual, &error);
    ADD_FAILURE() << name << ": " << wrong << " pixels differ, first at (" << first_x << ", " << first_y
                  << "): golden " << std::hex << golden->read(first_x, first_y) << ", drawn "
                  << surface.read(first_x, first_y) << "; drawn image saved as " << actual;
  }
}

display::Surface expect_screenshot_golden(const std::string& png_path, const std::string& folder,
                                          const std::string& name) {
  std::string error;
  auto picture = display::load_png(png_path, &error);
  if (!picture) {
    ADD_FAILURE() << name << ": " << error;
    // A 1 x 1 surface satisfies the return type after the failure is recorded.
    return display::Surface(1, 1, display::PixelFormat::kXrgb8888);
  }
  expect_golden_in(*picture, folder, name);
  return std::move(*picture);
}

int differing_pixels(const display::Surface& a, const display::Surface& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.read(x, y) != b.read(x, y);
  return n;
}

}  // namespace vexor::test
