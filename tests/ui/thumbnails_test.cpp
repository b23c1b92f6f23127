// The thumbnail browser over fixture folders: goldens of a page of each
// preview kind, and the paging, choosing and erasing rules.
#include <filesystem>
#include <string>
#include <vector>

#include "present/model_preview.h"
#include "present/visual_fixtures.h"
#include "support/golden.h"
#include "support/temp_folder.h"
#include "ui/text.h"
#include "ui/thumbnails.h"
#include "ui/ui_rig.h"

namespace vexor {
namespace {

namespace sfs = std::filesystem;

class Thumbnails : public test::UiRig {
 protected:
  void SetUp() override {
    test::UiRig::SetUp();
    ui::thumbnail_page() = 0;
  }
  static std::string kit(const std::string& path) { return std::string(VEXOR_KIT_DIR) + "/" + path; }
  // Clicks at (x, y) with `buttons` in `step`, released in the next.
  static std::string click(int step, int x, int y, int buttons) {
    return std::to_string(step) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(step) + " buttons " + std::to_string(buttons) + "\n" + std::to_string(step + 1) +
           " buttons 0\n";
  }
  test::TempFolder dir;
};

TEST_F(Thumbnails, PagesOfImagesCamerasAndModels) {
  sfs::copy_file(kit("images/default_.bmp"), dir.file("brick.bmp"));
  sfs::copy_file(kit("cameras/default_.03d"), dir.file("main.03d"));
  sfs::copy_file(kit("3dsfiles/default_.3ds"), dir.file("cube.3ds"));
  dir.write("huge.3ds", test::model_3ds(test::strip(static_cast<int>(kPreviewMaxFaces) + 10)));
  struct Case {
    int kind;
    const char* golden;
  } cases[] = {{-1, "thumbnails_images"}, {0, "thumbnails_cameras"}, {-4, "thumbnails_models"}};
  for (const Case& c : cases) {
    test::UiRig::TearDown();
    test::UiRig::SetUp();
    drive_with("1 key 1\n");
    capture_at(10);  // the frame, then one presentation per cell
    EXPECT_EQ(ui::thumbnail_browser(dir.file("x"), c.kind, "Choose an aspect"), "") << "Esc";
    test::expect_golden_in(captured(), "tests/ui/golden", c.golden);
  }
  EXPECT_FALSE(sfs::exists(dir.file("crashed.txt"))) << "the crash note goes once a preview is drawn";
}

TEST_F(Thumbnails, NineFilesAreOnePageTenAreTwo) {
  for (int i = 0; i < 10; ++i) dir.write("d" + std::to_string(i) + ".brn", ";brain " + std::to_string(i) + "\r\n");
  // PgDn turns to page 2; its one cell holds d9; a left click there chooses it.
  drive_with("1 key 81\n" + click(3, 60, 100, 1));
  EXPECT_EQ(ui::thumbnail_browser(dir.file("x"), -5, "Brains"), dir.file("d9.brn"));
  EXPECT_EQ(ui::thumbnail_page(), 1) << "the page is kept for the next call";
  sfs::remove(dir.file("d9.brn"));
  drive_with("1 key 81\n" + click(3, 60, 100, 1));
  EXPECT_EQ(ui::thumbnail_browser(dir.file("x"), -5, "Brains"), dir.file("d0.brn"))
      << "nine files are one page: the kept second page falls back to the first, and PgDn stays there";
}

// A caption longer than its cell is cut to the cell, and a name with a
// control character chooses that very file.
TEST_F(Thumbnails, ALongCaptionKeepsToItsCellAndTheChosenPathIsTheFilesOwn) {
  auto page_with = [&](const std::string& name) {
    test::UiRig::TearDown();
    test::UiRig::SetUp();
    test::TempFolder own;
    own.write(name, ";a brain\r\n");
    drive_with("3 key 1\n");
    capture_at(2);  // the frame, then the one cell
    EXPECT_EQ(ui::thumbnail_browser(own.file("x"), -5, "Brains"), "");
    return captured();
  };
  // Wider than the cell, yet starting inside the canvas, where it is drawn.
  std::string stem = "w";
  while (ui::text_width(stem) <= 200) stem += 'w';
  ASSERT_LT(ui::text_width(stem), 240);
  const display::Surface long_caption = page_with(stem + ".brn");
  const display::Surface short_caption = page_with("w.brn");
  EXPECT_EQ(test::differing_pixels(long_caption, short_caption, 0, 0, 36, 480), 0) << "left of the cell";
  EXPECT_EQ(test::differing_pixels(long_caption, short_caption, 204, 0, 640, 480), 0) << "right of the cell";
  dir.write("Odd\tName.brn", ";a brain\r\n");
  drive_with(click(1, 60, 100, 1));
  EXPECT_EQ(ui::thumbnail_browser(dir.file("x"), -5, "Brains"), dir.file("Odd\tName.brn"));
}

TEST_F(Thumbnails, RightClickAsksBeforeErasingAndNoKeepsTheFile) {
  dir.write("a.pcx", "not an image");
  dir.write("a.002", "frame 2");
  // " NO! " (Enter) keeps both; then right click again and " YES " (Delete) erases both.
  drive_with(click(1, 60, 100, 2) + "3 key 28 #13\n" + click(5, 60, 100, 2) + "7 key 83\n9 key 1\n");
  EXPECT_EQ(ui::thumbnail_browser(dir.file("x"), 2, "Images"), "");
  EXPECT_FALSE(sfs::exists(dir.file("a.pcx")));
  EXPECT_FALSE(sfs::exists(dir.file("a.002")));
}

TEST(ThumbnailTexts, ImageSizeCountsNumberedFramesAndDescriptionsJoinComments) {
  test::TempFolder dir;
  sfs::copy_file(std::string(VEXOR_KIT_DIR) + "/sprites/default_.pcx", dir.file("walk.pcx"));
  dir.write("walk.002", "");
  dir.write("walk.003", "");
  const std::string text = ui::image_size_text(dir.file("walk.pcx"));
  EXPECT_EQ(text.substr(0, 9), "walk.pcx ");
  EXPECT_EQ(text.substr(text.size() - 2), " 3");
  dir.write("b.brn", "; Drives the car\r\n;  round the track \r\nvar x\r\n; not this\r\n");
  EXPECT_EQ(ui::description_text(dir.file("b.brn")), "Drives the car round the track");
  EXPECT_EQ(ui::thumbnail_mask(12), "*.3ds");
  EXPECT_EQ(ui::thumbnail_mask(5), "*.pcx");
}

}  // namespace
}  // namespace vexor
