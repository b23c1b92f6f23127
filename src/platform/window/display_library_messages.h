// The window libraries' own messages: SDL's and the Wayland client's.
#pragma once

namespace vexor::platform {

// Sends them to the engine log's rules; called before SDL starts its video.
void route_display_library_messages();

}  // namespace vexor::platform
