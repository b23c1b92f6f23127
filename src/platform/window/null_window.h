// The headless window: no display; messages, key state, mouse and joysticks
// come from an input script, step by step. It offers every display mode and
// is always active.
#pragma once

#include <memory>

#include "platform/window/input_script.h"
#include "platform/window/window.h"

namespace vexor::platform {

std::unique_ptr<Window> create_null_window(InputScript script);

}  // namespace vexor::platform
