/*
 * Implements the message, input, list and file box built-ins on the ui toolkit. Each box is shown
 * inside modal(), which mutes sound through the subsystem hooks, shows the box, restores sound and
 * restarts frame timing, so the time spent waiting is not caught up. Texts from brains are read
 * with text_argument, and what the user picks or types is written back into handle blocks with
 * block_store_text. Message boxes also record their text and the chosen button number in the
 * engine state.
 */
#include "builtins/dialog_builtins.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/builtin_args.h"
#include "builtins/builtin_run_state.h"
#include "builtins/handle_table.h"
#include "builtins/runtime_error.h"
#include "builtins/strings.h"
#include "builtins/subsystem_hooks.h"
#include "core/engine_state.h"
#include "ui/boxes.h"
#include "ui/list_browser.h"
#include "ui/menu.h"

namespace vexor {

namespace {

constexpr const char* kInputBoxConstant =
    "Second parameter of INPUT_BOX() instruction must be a string variable, not a constant string.";
constexpr int kInputWidth = 400;
constexpr int kFileInputWidth = 500;

// The modal sequence around `show`.
template <typename Show>
auto modal(Show show) {
  // Both sound hooks are optional and skipped when missing; the result of `show` is passed back
  // unchanged.
  SubsystemHooks& hooks = subsystem_hooks();
  if (hooks.sound_mute) hooks.sound_mute();
  auto result = show();
  if (hooks.sound_restore) hooks.sound_restore();
  builtin_restart_frame_timing();
  return result;
}

// A bad text argument becomes an empty string instead of failing the built-in.
std::string text_or_empty(int32_t value) {
  std::string text;
  text_argument(value, &text);
  return text;
}

struct MessageButtons {
  std::vector<std::string_view> labels;
  std::vector<int32_t> results;
  int cancel;  // button number of Cancel, 0 when there is none
};

// The style picks the labels, the value each button returns and the Cancel button. Style 3 returns
// 3 for Yes, 2 for No and 0 for Cancel. Any style other than 1 to 3 gives a single OK that returns
// 1.
MessageButtons buttons_of(int32_t style) {
  switch (style) {
    case 1: return {{" OK ", " Cancel "}, {1, 0}, 2};
    case 2: return {{" Yes ", " No "}, {3, 2}, 0};
    case 3: return {{" Yes ", " No ", " Cancel "}, {3, 2, 0}, 3};
    default: return {{" OK "}, {1}, 0};
  }
}

}  // namespace

VEXOR_BUILTIN(builtin_msg_box) {
  const std::string text = text_or_empty(a1);
  const MessageButtons b = buttons_of(a2);
  const int count = static_cast<int>(b.labels.size());
  ui::ButtonKeys keys;
  // a4 names a zero-based default button. With two buttons, a4 = 1 makes Enter press button 2; 0
  // or an out-of-range value falls back to button 1.
  keys.enter = (a4 >= 1 && a4 < count) ? a4 + 1 : 1;
  keys.del = 0;
  keys.esc = b.cancel ? b.cancel : count;  // Esc: Cancel, else the last button
  EngineState& s = engine();
  s.message_boxes.push_back(text);
  const int chosen = modal([&] { return ui::button_box(text, b.labels, keys); });
  s.box_answers.push_back(chosen);
  // A button number outside the style's buttons gives -1.
  return chosen >= 1 && chosen <= count ? b.results[chosen - 1] : -1;
}

VEXOR_BUILTIN(builtin_input_box) {
  if (static_cast<uint32_t>(a2) >= kStringHandleLimit) {
    // A value at or above the limit is a constant text, not a variable. The modal sequence still
    // runs, with an empty body, before the error box.
    modal([] { return 0; });
    runtime_error_box(kInputBoxConstant);
    return 0;
  }
  const HandleBlock* block = handle_table().block(a2);
  const std::string prompt = text_or_empty(a1);
  // An unknown handle still shows the box, starting empty; the typed text is then dropped, though
  // confirming still returns 1.
  const std::string start = block ? std::string(block_text(*block)) : std::string();
  bool confirmed = false;
  const std::string typed = modal([&] { return ui::input_box(kInputWidth, start, prompt, &confirmed); });
  if (!confirmed) return 0;
  if (block) block_store_text(*block, typed);
  return 1;
}

VEXOR_BUILTIN(builtin_list_box) {
  std::string items;
  int n = 0;
  if (const HandleBlock* array = static_cast<uint32_t>(a2) < kStringHandleLimit ? handle_table().block(a2) : nullptr) {
    // Capped both by a4 and by the number of integers the array holds; a negative a4 lists
    // nothing.
    const int32_t count = std::min<int64_t>(std::max(a4, 0), static_cast<int64_t>(array->size / 4));
    for (int32_t k = 0; k < count; ++k) {
      int32_t handle;
      std::memcpy(&handle, array->data + 4 * k, 4);
      // Entries that are not live string handles are skipped; the rest are joined with '|' into
      // the list_menu item text.
      const HandleBlock* item = static_cast<uint32_t>(handle) < kStringHandleLimit ? handle_table().block(handle) : nullptr;
      if (!item) continue;
      items += (n++ ? "|" : "") + std::string(block_text(*item));
    }
  }
  if (n == 0) return -1;
  const std::string prompt = text_or_empty(a1);
  const int chosen = modal([&] { return ui::list_menu(items, prompt, a3); });
  // Returns -1 when no item is listed; otherwise the menu's result is lowered by 1.
  return chosen - 1;
}

VEXOR_BUILTIN(builtin_file_box) {
  if (static_cast<uint32_t>(a1) >= kStringHandleLimit) {
    string_variable_error("FILE_BOX");
    return 0;
  }
  const HandleBlock* block = handle_table().block(a1);
  if (!block) return 0;
  // The filter's pairs are zero-terminated texts one after the other: the
  // first pattern is the text after the first description.
  std::string description, pattern;
  // A filter written without its zeros is followed by whatever text comes
  // next, so only a mask is taken as the pattern.
  if (text_argument(a2, &description) && static_cast<uint32_t>(a2) >= kStringHandleLimit)
    text_argument(a2 + static_cast<int32_t>(description.size()) + 1, &pattern);
  // Only a pattern starting with '*' is kept; anything else falls back to the "*.*" mask.
  if (pattern.empty() || pattern[0] != '*') pattern.clear();
  std::string path(block_text(*block));
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path += pattern;
  for (char& c : path)
    if (c == '\\') c = '/';
  // Backslashes are already slashes here, so a path starting with '\' also counts as absolute; any
  // other path is put under the working folder.
  if (path.empty() || path[0] != '/') path = engine().working_folder + path;
  // The folder runs up to and including the last '/'; when there is none, npos + 1 wraps to 0 and
  // the folder is empty.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string mask = pattern.empty() ? "*.*" : pattern;
  const std::string chosen = modal([&] {
    // a3 = 0 browses the folder for an existing file; any other value asks for a name, starting
    // from the full path.
    if (a3 == 0) return ui::list_browser(folder, mask);
    bool confirmed = false;
    std::string name = ui::input_box(kFileInputWidth, path, "Save as:", &confirmed);
    return confirmed ? name : std::string();
  });
  // Cancelling leaves the variable unchanged and gives 0; a chosen name is stored and gives -1.
  if (chosen.empty()) return 0;
  block_store_text(*block, chosen);
  return -1;
}

}  // namespace vexor
