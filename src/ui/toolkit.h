// Start of the screen toolkit: the font and panel sheet loaded from the data
// folder, and the engine's message boxes handed to the toolkit's boxes.
#pragma once

#include <string>

namespace vexor::ui {

// Loads font.fnt and panels.pcx; on success every message box of the engine
// is drawn and run by the toolkit. False with the reason otherwise (boxes
// then stay as the harness answers them).
bool toolkit_start(std::string* error);
// Hands message boxes back to the harness.
void toolkit_stop();

}  // namespace vexor::ui
