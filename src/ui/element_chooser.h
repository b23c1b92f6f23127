// The paged chooser of the loaded project's elements: 57 names a page in
// three columns of 19; the left button chooses, the right one turns the page.
#pragma once

namespace vexor::ui {

inline constexpr int kChooserPerPage = 57;
inline constexpr int kChooserRows = 19;

// Draws page `page` (from 0) with `selected` highlighted.
void draw_element_page(int page, int selected);

// The index of the chosen element, starting at the page of the current
// element; 0 for an empty project.
int element_page();

}  // namespace vexor::ui
