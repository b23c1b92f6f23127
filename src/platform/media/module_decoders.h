// Inside the media module: the decoders its calls lead to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/media_audio.h"
#include "platform/media/media_module.h"

namespace vexor::media {

// What decode_audio promises, done with the codec libraries.
std::optional<Pcm> decode_audio_file(const MediaSource& source, int rate, std::string* error);

// A whole MIDI file's bytes rendered with the sound font at `sound_font`;
// `path` names the song in messages.
std::optional<Pcm> synthesize_midi(const std::vector<uint8_t>& song, const std::string& path,
                                   const std::string& sound_font, int rate, std::string* error);

}  // namespace vexor::media
