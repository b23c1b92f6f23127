// The sound libraries' own messages: OpenAL Soft's and ALSA's.
#pragma once

namespace vexor::audio {

// Sends the sound libraries' messages to the engine log's rules; called
// before the engine's first OpenAL call (later calls do nothing).
void route_sound_library_messages();

}  // namespace vexor::audio
