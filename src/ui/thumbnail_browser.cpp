// The thumbnail browser: three rows of three cells, page buttons and a way
// to another folder.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "platform/fs/fs.h"
#include "ui/boxes.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/dir_listing.h"
#include "ui/frames.h"
#include "ui/list_browser.h"
#include "ui/panel_sheet.h"
#include "ui/polling.h"
#include "ui/present.h"
#include "ui/text.h"
#include "ui/thumbnails.h"

namespace vexor::ui {

namespace {

// File index of a cell is page * 9 + cell; cell c sits in column c % 3 and row c / 3 of the
// coordinate tables.
constexpr int kCells = 9;
constexpr int kCellW = 160, kCellH = 120;
constexpr int kCellX[3] = {40, 240, 440};
constexpr int kCellY[3] = {80, 210, 340};
// Key scan codes, compared with KeyEvent::scan_code.
constexpr int kPgUp = 73, kPgDn = 81, kEsc = 1, kDelete = 83;
constexpr int kDescriptionWidth = 400;

struct KindRow {
  int kind;
  const char* mask;
};
// Several kinds share one mask; kind 12 is looked up as -4 both here and in the browser.
constexpr KindRow kKinds[] = {
    {-1, "*.bmp"}, {-7, "*.bmp"}, {0, "*.03d"}, {1, "*.a3d"},  {3, "*.a3d"},  {4, "*.d3d"},
    {2, "*.pcx"},  {5, "*.pcx"},  {6, "*.pcx"}, {8, "*.pcx"},  {7, "*.pcx"},  {11, "*.v3d"},
    {-4, "*.3ds"}, {-2, "*.prj"}, {-3, "*.ele"}, {-5, "*.brn"}, {-6, "*.chn"},
};

std::string without_extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  // Cuts only at the last dot, so "a.b.pcx" gives "a.b"; a name with no dot is kept whole.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The file name centred at the cell's bottom in white, outlined in black,
// cut to the cell's width.
void cell_caption(const std::string& name, int x, int y) {
  const std::string whole = without_extension(name);
  const std::string_view shown = clip_to_width(whole, kCellW - 4);
  set_colour(0);
  // Eight black copies offset by one pixel form the outline; the white copy drawn last sits on
  // top.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) print_centred(shown, x + kCellW / 2 + dx, y + 101 + dy);
  set_colour(255);
  print_centred(shown, x + kCellW / 2, y + 101);
}

void preview(int kind, const std::string& path, const std::string& name, int x1, int y1, int x2, int y2) {
  switch (kind) {
    case -1: case -7: image_preview(path, x1, y1, x2, y2); break;
    case 0: camera_preview(path, x1, y1, x2, y2); break;
    // These kinds show the image size as text instead of a picture; kinds with no case, such as 1,
    // 3, 4 and 7, leave the cell black.
    case 2: case 5: case 6: case 8:
      set_colour(255);
      print_centred(image_size_text(path), (x1 + x2) / 2, (y1 + y2) / 2);
      break;
    case 11: model_preview(path, true, x1, y1, x2, y2); break;
    case -4: model_preview(path, false, x1, y1, x2, y2); break;
    case -2: case -3: case -5: case -6: {
      const std::string whole = description_text(path);
      // The description is cut to what fits in 400 pixels on one line before wrapping, so the
      // paragraph never holds more than that. The bottom 22 pixels stay clear for the caption.
      const std::string_view text = clip_to_width(whole, kDescriptionWidth);
      set_colour(255);
      paragraph(text, x1 + 2, y1 + 2, x2 - 2, y2 - 22);
      break;
    }
    default: break;
  }
  (void)name;
}

struct Screen {
  int kind;
  std::string folder, title;
  std::vector<DirEntry> files;
  bool truncated = false;  // the folder held more than a listing takes
  int pages = 1;
  int prev_slot = -1, next_slot = -1, folder_slot = -1;

  void list() {
    files.clear();
    truncated = false;
    // Folders are dropped from the listing. A failed listing leaves no files and no truncation
    // flag.
    if (auto listed = list_folder(folder, thumbnail_mask(kind))) {
      truncated = listed->truncated;
      for (DirEntry& e : listed->entries)
        if (!e.folder) files.push_back(std::move(e));
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const DirEntry& a, const DirEntry& b) { return shown_name(a) < shown_name(b); });
    // Ten files give (10 - 1) / 9 + 1 = 2 pages, and no files still gives one page. The kept page
    // is clamped so a smaller folder does not leave it past the end.
    pages = files.empty() ? 1 : (static_cast<int>(files.size()) - 1) / kCells + 1;
    thumbnail_page() = std::clamp(thumbnail_page(), 0, pages - 1);
  }

  void draw_frame() {
    clear();
    window(0, 0, 639, 479, true);
    // Slots restart here, so the slot numbers kept below match what hit_test reports for this
    // frame.
    reset_buttons();
    const PanelSheet& sheet = panel_sheet();
    set_colour(sheet.colour(scheme::kButtonLabel));
    prev_slot = add_button(42, 40, 120, 64, false);
    button_label("Page <<", prev_slot);
    next_slot = add_button(128, 40, 206, 64, false);
    button_label("Page >>", next_slot);
    folder_slot = add_button(434, 40, 598, 64, false);
    button_label("Change Directory", folder_slot);
    fill_rect(132, 4, 594, 22, sheet.colour(scheme::kBrowserHighlight));
    set_colour(255);
    print_centred(title, 360, 12);
    fill_rect(244, 42, 396, 64, sheet.colour(scheme::kWindow));
    set_colour(sheet.colour(scheme::kMessageText));
    print_centred("Page " + std::to_string(thumbnail_page() + 1) + " of " + std::to_string(pages), 320, 52);
    if (truncated) {
      set_colour(255);
      print_centred(kListTruncated, 320, 470);
    }
    // Every cell first shows "Wait..."; draw_cells then replaces them one by one.
    for (int c = 0; c < kCells; ++c) {
      const int x = kCellX[c % 3], y = kCellY[c / 3];
      frame(FrameStyle::kSunken, x - 4, y - 4, x + kCellW, y + kCellH);
      fill_rect(x, y, x + kCellW - 1, y + kCellH - 1, 0);
      set_colour(255);
      print_centred("Wait...", x + kCellW / 2, y + kCellH / 2);
    }
  }

  // Draws the page's cells one by one; a mouse button pressed meanwhile stops it.
  void draw_cells() {
    // The note is written before each preview and removed after it, so it holds a name only while
    // that preview runs.
    const std::string crash_note = engine().data_folder + "crashed.txt";
    for (int c = 0; c < kCells; ++c) {
      const size_t i = static_cast<size_t>(thumbnail_page() * kCells + c);
      const int x = kCellX[c % 3], y = kCellY[c / 3];
      fill_rect(x, y, x + kCellW - 1, y + kCellH - 1, 0);
      if (i < files.size()) {
        // A preview that brings the engine down leaves the file's name here.
        const std::string path = folder + files[i].name;
        fs::write_atomic(crash_note, path + "\r\n", fs::Sync::kScratch);
        preview(kind, path, files[i].name, x, y, x + kCellW - 1, y + kCellH - 1);
        fs::remove_file(crash_note);
        cell_caption(shown_name(files[i]), x, y);
      }
      present();
      // Only with a person at the window can a pressed button stop the drawing early; cells not
      // yet reached keep "Wait...". Scripted runs always draw every cell.
      if (driver() == Driver::kPerson) {
        pump_messages();
        if (engine().input.mouse.buttons) return;
      }
    }
  }

  // The file under the pointer, or -1.
  int cell_under_pointer() const {
    const CanvasPoint p = pointer();
    for (int c = 0; c < kCells; ++c) {
      const int x = kCellX[c % 3], y = kCellY[c / 3];
      const size_t i = static_cast<size_t>(thumbnail_page() * kCells + c);
      // Cells past the last file do not count, so an empty cell gives -1.
      if (p.x >= x && p.x < x + kCellW && p.y >= y && p.y < y + kCellH && i < files.size()) return static_cast<int>(i);
    }
    return -1;
  }

  void erase(const std::string& name) {
    const std::string path = folder + name;
    fs::remove_file(path);
    // A .prj file takes its .col companion with it: the path minus "prj" plus "col".
    if (name.size() > 4 && name.substr(name.size() - 4) == ".prj") {
      fs::remove_file(path.substr(0, path.size() - 3) + "col");
      return;
    }
    // Other files lose their numbered companions: "a.pcx" removes "a.002" through "a.999", every
    // number tried even after a missing one.
    const std::string stem = path.size() >= 3 ? path.substr(0, path.size() - 3) : path;
    for (int n = 2; n <= 999; ++n) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%03d", n);
      fs::remove_file(stem + digits);
    }
  }
};

}  // namespace

std::string_view thumbnail_mask(int kind) {
  // Kind 12 uses the mask of kind -4.
  if (kind == 12) kind = -4;
  for (const KindRow& r : kKinds)
    if (r.kind == kind) return r.mask;
  return {};
}

int& thumbnail_page() {
  static int page = 0;
  return page;
}

std::string thumbnail_browser(std::string_view start_path, int kind, std::string_view title) {
  Screen s;
  s.kind = kind == 12 ? -4 : kind;
  s.title = std::string(title);
  const std::string start(start_path);
  // Keeps the path up to and including its last slash of either kind; a bare file name gives "./".
  s.folder = start.substr(0, start.find_last_of("/\\") + 1);
  if (s.folder.empty()) s.folder = "./";
  const Driver how = driver();
  for (;;) {
    s.list();
    s.draw_frame();
    present_no_pointer();
    s.draw_cells();
    // With no script and no window the page is drawn once and the browser returns an empty text.
    if (how == Driver::kNoScript) break;
    bool restart = false;
    while (!restart) {
      const KeyEvent k = poll_pass();
      const int hit = hit_test();
      const int mouse = engine().input.mouse.buttons;
      present();
      // Esc or a left click on the close box cancels, returning an empty text.
      if (k.scan_code == kEsc || ((mouse & 1) && hit == kHitCloseBox)) {
        clear();
        blank_screen();
        wait_release();
        return {};
      }
      int turn = 0;
      // Turning past either end clamps, so the screen is redrawn on the same page.
      if (k.scan_code == kPgUp || ((mouse & 1) && hit == s.prev_slot)) turn = -1;
      if (k.scan_code == kPgDn || ((mouse & 1) && hit == s.next_slot)) turn = 1;
      if (turn) {
        thumbnail_page() = std::clamp(thumbnail_page() + turn, 0, s.pages - 1);
        wait_release();
        restart = true;
        break;
      }
      if ((mouse & 1) && hit == s.folder_slot) {
        wait_release();
        const std::string chosen = list_browser(s.folder, "*.*");
        // The new folder is the chosen path up to its last '/'; cancelling the listing keeps the
        // old folder.
        if (!chosen.empty()) s.folder = chosen.substr(0, chosen.rfind('/') + 1);
        restart = true;
        break;
      }
      // Any mouse button or Delete looks up the cell under the pointer; only the right button
      // leads to the erase question, otherwise the file is the answer.
      const int file = (mouse || k.scan_code == kDelete) ? s.cell_under_pointer() : -1;
      if (file >= 0) {
        const std::string name = s.files[static_cast<size_t>(file)].name;
        if (mouse & 2) {
          wait_release();
          // Answer 2 is the second button, " YES ".
          if (choice_box("Do you really want to PERMANENTLY ERASE " + printable(name) + "?", " NO! ", " YES ") == 2)
            s.erase(name);
          restart = true;
          break;
        }
        clear();
        blank_screen();
        wait_release();
        return s.folder + name;
      }
      // Under a script that has nothing left to give, the job ends instead of waiting forever.
      if (how == Driver::kScript && script_ended()) end_job_waiting("the thumbnail browser");
      idle();
    }
  }
  // Reached only when no script or window answers the screen.
  clear();
  blank_screen();
  return {};
}

}  // namespace vexor::ui
