#include "ui/toolkit.h"

#include <span>
#include <string_view>

#include "builtins/subsystem_hooks.h"
#include "core/message_box.h"
#include "ui/bitmap_font.h"
#include "ui/boxes.h"
#include "ui/panel_sheet.h"
#include "ui/present.h"

namespace vexor::ui {

namespace {

// One button shows as two identical ones, as the engine's own callers do.
// Enter answers with the first button and Esc with the last: Cancel where
// the box has one, OK where it has nothing else.
class ToolkitBoxes final : public MessageBoxService {
 public:
  int ask(std::string_view text, std::span<const std::string_view> buttons) override {
    if (buttons.size() > 2) return button_box(text, buttons.first(3), ButtonKeys{1, 0, 3});
    const std::string_view first = buttons.empty() ? " OK " : buttons[0];
    const std::string_view pair[] = {first, buttons.size() > 1 ? buttons[1] : first};
    return button_box(text, pair, ButtonKeys{1, 2, 2});
  }
};

ToolkitBoxes g_boxes;

}  // namespace

bool toolkit_start(std::string* error) {
  if (!font_load(false, error) || !panels_load(error)) return false;
  set_message_box_service(&g_boxes);
  subsystem_hooks().pointer_moved_since_drawn = pointer_moved_since_drawn;
  return true;
}

void toolkit_stop() { set_message_box_service(nullptr); }

}  // namespace vexor::ui
