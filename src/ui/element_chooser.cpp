/*
 * Shows the project's elements as pages of named cells in three columns and lets the mouse pick
 * one. draw_element_page lays out one page, shading runs of elements with the same base name and
 * highlighting the selection. element_page starts on the page of the current element, then loops:
 * it draws, waits for a mouse button, and either returns the clicked index or turns the page.
 */
#include "ui/element_chooser.h"

#include <algorithm>
#include <string>

#include "core/engine_state.h"
#include "core/input_waits.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/frames.h"
#include "ui/polling.h"
#include "ui/present.h"
#include "ui/text.h"
#include "world/line_fields.h"
#include "world/project.h"

namespace vexor::ui {

namespace {

constexpr int kCellWidth = 212, kCellHeight = 24;
constexpr int kPageColour = 254, kShade = 210, kSelected = 251, kNameColour = 1;

// The name up to its first '(' without the blanks around it: elements named
// "Car (2)" and "Car (3)" share a base and a shade.
std::string base_name(const std::string& name) {
  // "  Car (2) " gives "Car"; a name without '(' is just trimmed, and an all-blank name gives an
  // empty base.
  std::string base = name.substr(0, name.find('('));
  const size_t first = base.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return base.substr(first, base.find_last_not_of(' ') - first + 1);
}

}  // namespace

void draw_element_page(int page, int selected) {
  const ProjectTable& p = project();
  clear();
  window(0, 0, 639, 479, false);
  set_colour(kPageColour);
  print_centred("Page " + std::to_string(page + 1) + " (RightMouseButton = NextPage)", 354, 12);
  fill_rect(2, 24, 634, 475, kPageColour);
  std::string previous;
  bool shaded = false;
  for (int j = 0; j < 3; ++j)
    for (int k = 1; k <= kChooserRows; ++k) {
      // Elements run down each column first: index = page start + column * kChooserRows + row, so
      // column 1, row 1 holds page start + kChooserRows.
      const int i = page * kChooserPerPage + j * kChooserRows + (k - 1);
      const int x = j * kCellWidth, y = k * kCellHeight;
      frame(FrameStyle::kSunken, x, y, x + 208, y + 20);
      // Cells past the last element are drawn as empty frames.
      if (i > p.last) continue;
      const std::string name = line_field(p.lines[i], 1);
      const std::string base = base_name(name);
      // The shade flips whenever the base name changes, so a run of neighbours with the same base
      // shares one tone. The first element always flips it on, since previous starts empty.
      if (base != previous) shaded = !shaded;
      previous = base;
      if (i == selected)
        fill_rect(x + 2, y + 2, x + 209, y + 21, kSelected);
      else if (shaded)
        fill_rect(x + 2, y + 2, x + 209, y + 21, kShade);
      set_colour(kNameColour);
      print_centred(name, x + 104, y + 11);
    }
}

int element_page() {
  const int last = project().last;
  // With no elements there is nothing to show, and 0 is returned.
  if (last < 0) return 0;
  const int selected = std::clamp(engine().current_element, 0, last);
  int page = selected / kChooserPerPage;
  const Driver how = driver();
  for (;;) {
    draw_element_page(page, selected);
    present_no_pointer();
    // Without a script driver, the current element is returned at once after one page is drawn.
    if (how == Driver::kNoScript) return selected;
    int mouse = 0;
    while (mouse == 0) {
      poll_pass();
      mouse = engine().input.mouse.buttons;
      present();
      if (mouse == 0 && how == Driver::kScript && script_ended()) end_job_waiting("the element chooser");
      idle();
    }
    blank_screen();
    const CanvasPoint at = pointer();
    if (mouse & 1) {
      // This inverts the layout: column = x / 212 and row = (y - 24) / 24. A click at (230, 60) on
      // page 0 picks index kChooserRows + 1.
      const int index = page * kChooserPerPage + (at.y - kCellHeight) / kCellHeight + (at.x / kCellWidth) * kChooserRows;
      // A click above the first row or on an empty cell redraws the same page.
      if (at.y < kCellHeight || index > last) {
        wait_release();
        continue;
      }
      wait_release();
      drain_input();
      return std::min(index, last);
    }
    // Any press without the left button turns the page, wrapping back to page 0 once the next page
    // would start past the last element.
    page = (page + 1) * kChooserPerPage > last ? 0 : page + 1;
    wait_release();
  }
}

}  // namespace vexor::ui
