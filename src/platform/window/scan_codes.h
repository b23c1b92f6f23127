// Set-1 scan codes of the engine's keys, from SDL's key positions and from
// the characters of a US keyboard (the layout scripted input is typed on).
#pragma once

#include <string_view>

namespace vexor::platform {

// Set-1 scan code of an SDL scancode; 0 for keys the engine does not know.
int scan_code_from_sdl(int sdl_scancode);

// Set-1 scan code of a key named as brains name keys ("UP", "esc", "F11",
// "A", "/"), letter case ignored; 0 for unknown names.
int scan_code_for_key_name(std::string_view name);

// Set-1 scan code of the key that types `character` on a US keyboard; 0 when none.
int scan_code_for_character(int character);

}  // namespace vexor::platform
