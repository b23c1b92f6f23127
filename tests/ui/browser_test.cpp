// The directory listing, the list browser and the menu, driven by scripts.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/temp_folder.h"
#include "core/engine_state.h"
#include "ui/dir_listing.h"
#include "ui/element_chooser.h"
#include "world/project.h"
#include "ui/list_browser.h"
#include "ui/menu.h"
#include "ui/ui_rig.h"

namespace vexor {
namespace {

std::vector<std::string> texts(const ui::DirListing& listing) {
  std::vector<std::string> out;
  for (const ui::DirEntry& e : listing.entries) out.push_back(e.text);
  return out;
}

// `count` empty files f00000.txt, f00001.txt, ... made in reverse order.
void write_numbered(const test::TempFolder& dir, size_t count) {
  char name[32];
  for (size_t i = count; i-- > 0;) {
    std::snprintf(name, sizeof name, "f%05zu.txt", i);
    dir.write(name, "");
  }
}

TEST(DirListing, FoldersFirstThenMatchingFilesLowerCasedAndSorted) {
  test::TempFolder dir;
  dir.write("Zeta.BMP", "12345");
  dir.write("alpha.bmp", "");
  dir.write("photo.ppm", "1");
  dir.write("wood.PNG", "22");
  dir.write("sky.jpg", "333");
  dir.write("sea.jpeg", "4444");
  dir.write("notes.txt", "1");
  dir.write("Sub/inner.bmp", "1");
  const auto bmp = ui::list_folder(dir.path(), "*.bmp");
  ASSERT_TRUE(bmp);
  EXPECT_EQ(texts(*bmp), (std::vector<std::string>{"(dir) sub|0", "alpha.bmp|0", "photo.ppm|1", "sea.jpeg|4",
                                                   "sky.jpg|3", "wood.png|2", "zeta.bmp|5"}));
  EXPECT_FALSE(bmp->truncated);
  const ui::DirEntry& sub = bmp->entries[0];
  EXPECT_TRUE(sub.folder);
  EXPECT_EQ(sub.name, "Sub");
  EXPECT_EQ(ui::shown_name(sub), "sub");
  EXPECT_EQ(bmp->entries[6].name, "Zeta.BMP");
  EXPECT_EQ(bmp->entries[6].size, 5);
  const auto all = ui::list_folder(dir.path(), "*.*");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->entries.size(), 8u);
  EXPECT_FALSE(ui::list_folder(dir.file("missing"), "*.*"));
}

// Names that differ only in letter case are two files on this file system:
// both are listed, each with its own name, in a fixed order.
TEST(DirListing, NamesDifferingOnlyInCaseKeepTheirOwnNames) {
  test::TempFolder dir;
  dir.write("upper.txt", "1");
  dir.write("Upper.TXT", "2");
  const auto listed = ui::list_folder(dir.path(), "*.txt");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->entries.size(), 2u);
  EXPECT_EQ(listed->entries[0].name, "Upper.TXT");
  EXPECT_EQ(listed->entries[1].name, "upper.txt");
  EXPECT_EQ(ui::shown_name(listed->entries[0]), "upper.txt");
}

// A folder larger than the list: the whole folder is sorted, then the
// first entries are kept, and the listing says it was cut.
TEST(DirListing, SortsTheWholeFolderBeforeCuttingIt) {
  test::TempFolder dir;
  write_numbered(dir, ui::kListCapacity + 40);
  const auto listed = ui::list_folder(dir.path(), "*.txt");
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->truncated);
  ASSERT_EQ(listed->entries.size(), ui::kListCapacity);
  char name[32];
  for (size_t i = 0; i < ui::kListCapacity; ++i) {
    std::snprintf(name, sizeof name, "f%05zu.txt", i);
    ASSERT_EQ(listed->entries[i].name, name) << "entry " << i;
  }
}

TEST(DirListing, ControlCharactersAreReplacedForShowing) {
  EXPECT_EQ(ui::printable(std::string("a\nb\rc\td\x7f\x01.txt")), "a?b?c?d??.txt");
  EXPECT_EQ(ui::printable("plain name.txt"), "plain name.txt");
}

class Browsers : public test::UiRig {
 protected:
  void SetUp() override {
    test::UiRig::SetUp();
    old_cwd = std::filesystem::current_path();
    for (char c = 'a'; c <= 'w'; ++c) folder.write(std::string(1, c) + "_file.txt", std::string(c - 'a', 'x'));
    folder.write("Photos/one.pcx", "1");
    std::filesystem::current_path(folder.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd);
    test::UiRig::TearDown();
  }
  test::TempFolder folder;
  std::filesystem::path old_cwd;
};

TEST_F(Browsers, ListBrowserScrolledByTypeAheadThenAFileClicked) {
  const ui::ListBrowserLayout l = ui::list_browser_layout();
  // 24 entries: the folder, then a..w. 'w' scrolls as far as the last full
  // page allows (top 4); the click on row 3 of that page takes g.
  const int y = l.row_y(3) + l.row / 2;
  drive_with("1 key 17 w\n3 mouse " + std::to_string(l.list_x + 20) + " " + std::to_string(y) +
             "\n3 buttons 1\n4 buttons 0\n");
  capture_at(2);
  EXPECT_EQ(ui::list_browser("./", "*.txt"), "./g_file.txt");
  test::expect_golden_in(captured(), "tests/ui/golden", "list_browser_after_type_ahead");
}

TEST_F(Browsers, ListBrowserKeysAndRoots) {
  const ui::ListBrowserLayout l = ui::list_browser_layout();
  struct Case {
    const char* what;
    std::string script;
    std::string result;
  } cases[] = {
      {"Esc", "1 key 1\n", ""},
      {"a letter with no entry leaves the list", "1 key 44 z\n1 key 21 y\n2 mouse " + std::to_string(l.list_x + 20) +
                                                    " " + std::to_string(l.row_y(1) + 2) + "\n2 buttons 1\n3 buttons 0\n",
       "./a_file.txt"},
      {"into a folder, and Backspace back up", "1 mouse " + std::to_string(l.list_x + 20) + " " +
                                                    std::to_string(l.row_y(0) + 2) +
                                                    "\n1 buttons 1\n2 buttons 0\n3 key 14\n4 key 1\n",
       ""},
  };
  for (const Case& c : cases) {
    test::UiRig::TearDown();
    test::UiRig::SetUp();
    drive_with(c.script);
    EXPECT_EQ(ui::list_browser("./", "*.txt"), c.result) << c.what;
  }
  EXPECT_EQ(ui::browser_root(2), "/");
}

// Rows of the list browser over folders of their own: each row keeps to its
// own rectangle whatever the name, and a click returns the name on disk.
class BrowserRows : public test::UiRig {
 protected:
  void TearDown() override {
    std::filesystem::current_path(old_cwd);
    test::UiRig::TearDown();
  }
  // Makes a fresh folder holding `names` (one byte each) the working folder
  // and drives the browser with `script`; the browser's result.
  std::string browse(const std::vector<std::string>& names, const std::string& script, int capture = 0) {
    test::UiRig::TearDown();
    test::UiRig::SetUp();
    folders.emplace_back(std::make_unique<test::TempFolder>());
    for (const std::string& n : names) folders.back()->write(n, "1");
    std::filesystem::current_path(folders.back()->path());
    drive_with(script);
    if (capture) capture_at(capture);
    const std::string result = ui::list_browser("./", "*.*");
    std::filesystem::current_path(old_cwd);
    return result;
  }
  // The canvas as the browser first shows a folder holding `names`.
  display::Surface shown(const std::vector<std::string>& names) {
    EXPECT_EQ(browse(names, "2 key 1\n", 1), "");
    return captured();
  }
  // What a click on row `row` of a folder holding `names` returns.
  std::string clicked(const std::vector<std::string>& names, int row) {
    const ui::ListBrowserLayout l = ui::list_browser_layout();
    return browse(names, "1 mouse " + std::to_string(l.list_x + 20) + " " + std::to_string(l.row_y(row) + l.row / 2) +
                             "\n1 buttons 1\n2 buttons 0\n5 key 1\n");
  }
  std::filesystem::path old_cwd = std::filesystem::current_path();
  std::vector<std::unique_ptr<test::TempFolder>> folders;
};

TEST_F(BrowserRows, ALongNameIsCutAtItsRow) {
  const ui::ListBrowserLayout l = ui::list_browser_layout();
  const display::Surface long_name = shown({std::string(250, 'x') + ".txt"});
  const display::Surface short_name = shown({"x.txt"});
  // Right of the list: the scroll bar and the window's frame.
  EXPECT_EQ(test::differing_pixels(long_name, short_name, l.list_x + l.list_w, 0, 640, 480), 0);
  // The rows below the first one stay empty.
  EXPECT_EQ(test::differing_pixels(long_name, short_name, 0, l.row_y(1), 640, 480), 0);
  // And the name was drawn, up to where its size begins.
  EXPECT_GT(test::differing_pixels(long_name, short_name, l.list_x + 20, l.row_y(0), l.list_x + 30 * l.avg,
                                   l.row_y(1)),
            0);
}

TEST_F(BrowserRows, ControlCharactersInANameShowAsReplacements) {
  const display::Surface with_newline = shown({"a\nb.txt", "c.txt"});
  const display::Surface replaced = shown({"a?b.txt", "c.txt"});
  EXPECT_EQ(test::differing_pixels(with_newline, replaced, 0, 0, 640, 480), 0);
}

TEST_F(BrowserRows, NamesDifferingOnlyInCaseReturnTheirOwnPaths) {
  EXPECT_EQ(clicked({"upper.txt", "Upper.TXT"}, 0), "./Upper.TXT");
  EXPECT_EQ(clicked({"upper.txt", "Upper.TXT"}, 1), "./upper.txt");
}

// The thumb dragged to the bottom shows the last page: the last file kept
// in sorted order, then the note, which chooses nothing.
TEST_F(BrowserRows, ACutListEndsWithANoteThatChoosesNothing) {
  test::TempFolder dir;
  write_numbered(dir, ui::kListCapacity + 1);
  std::filesystem::current_path(dir.path());
  const ui::ListBrowserLayout l = ui::list_browser_layout();
  const std::string x = std::to_string(l.list_x + 20), bar = std::to_string(l.bar_x + 5);
  const std::string drag = "1 mouse " + bar + " " + std::to_string(l.list_y + 2) + "\n1 buttons 1\n2 mouse " + bar +
                           " " + std::to_string(l.list_y + l.list_h - 1) + "\n3 buttons 0\n";
  auto click_row = [&](int row) {
    return "5 mouse " + x + " " + std::to_string(l.row_y(row) + l.row / 2) + "\n5 buttons 1\n6 buttons 0\n9 key 1\n";
  };
  drive_with(drag + click_row(ui::kBrowserRows - 2));
  EXPECT_EQ(ui::list_browser("./", "*.txt"), "./f04095.txt");
  test::UiRig::TearDown();
  test::UiRig::SetUp();
  drive_with(drag + click_row(ui::kBrowserRows - 1));
  capture_at(4);
  EXPECT_EQ(ui::list_browser("./", "*.txt"), "") << "the note row";
  test::expect_golden_in(captured(), "tests/ui/golden", "list_browser_cut_list_end");
}

TEST_F(Browsers, MenuChosenByFunctionKeyOrClickAndCancelledByEsc) {
  struct Case {
    const char* what;
    std::string script;
    int result;
  } cases[] = {
      {"F2", "1 key 60\n", 2},
      {"F11's neighbour codes", "1 key 84\n", 0},  // item 10 of three items: no choice, then Esc
      {"Esc", "1 key 1\n", 0},
      {"click on the third", "1 mouse 320 264\n1 buttons 1\n2 buttons 0\n", 3},
  };
  for (const Case& c : cases) {
    test::UiRig::TearDown();
    test::UiRig::SetUp();
    drive_with(c.script + "5 key 1\n");
    EXPECT_EQ(ui::menu(" Run | Edit | Quit "), c.result) << c.what;
  }
}

// As a list, the menu starts on a chosen item: Enter takes it (or nothing
// when it lies outside the list), a click takes the item clicked.
TEST_F(Browsers, MenuAsAListEnterTakesThePresetItem) {
  struct Case {
    const char* what;
    int selected;
    std::string script;
    int result;
  } cases[] = {
      {"Enter on the second", 1, "1 key 28 #13\n", 2},
      {"Enter with nothing selected", 7, "1 key 28 #13\n", 0},
      {"Enter with a negative selection", -1, "1 key 28 #13\n", 0},
      {"click on the third", 0, "1 mouse 320 264\n1 buttons 1\n2 buttons 0\n", 3},
      {"Esc", 2, "1 key 1\n", 0},
  };
  for (const Case& c : cases) {
    test::UiRig::TearDown();
    test::UiRig::SetUp();
    drive_with(c.script + "5 key 1\n");
    EXPECT_EQ(ui::list_menu(" Run | Edit | Quit ", "Pick one", c.selected), c.result) << c.what;
  }
}

class ElementChooser : public test::UiRig {
 protected:
  void SetUp() override {
    test::UiRig::SetUp();
    // 70 elements: runs of shared base names so the shading toggles.
    const char* bases[] = {"Car", "Camera", "Wall", "Coin"};
    ProjectTable& p = project();
    for (int i = 0; i < 70; ++i)
      p.lines[i] = std::string(bases[(i / 5) % 4]) + " (" + std::to_string(i) + ")|./a.03d|x";
    p.last = 69;
    engine().current_element = 60;
  }
  void TearDown() override {
    project() = ProjectTable{};
    engine().current_element = -1;
    test::UiRig::TearDown();
  }
  static std::string click(int step, int x, int y, int buttons) {
    return std::to_string(step) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(step) + " buttons " + std::to_string(buttons) + "\n" + std::to_string(step + 1) +
           " buttons 0\n";
  }
};

TEST_F(ElementChooser, OpensOnThePageOfTheCurrentElementAndChoosesByClick) {
  capture_at(1);
  // Page 2 holds 57..69: column 0 row 5 is element 61.
  drive_with(click(2, 100, 5 * 24 + 10, 1));
  EXPECT_EQ(ui::element_page(), 61);
  test::expect_golden_in(captured(), "tests/ui/golden", "element_chooser_page_2");
}

TEST_F(ElementChooser, AClickPastTheLastElementWaitsAgainAndTheRightButtonTurnsThePage) {
  // Column 1 of page 2 is empty: the page is drawn again. The right button
  // turns to page 3, which is past the end, so page 1 comes back.
  drive_with(click(2, 300, 100, 1) + click(5, 300, 100, 2) + click(8, 300, 2 * 24 + 10, 1));
  EXPECT_EQ(ui::element_page(), 19 + 1);
}

}  // namespace
}  // namespace vexor
