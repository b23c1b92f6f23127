// The media decoders live in a module of their own, loaded the first time a
// video, a compressed sound or a MIDI song is played: the codec and
// synthesizer libraries behind them take longer to load than a whole
// headless run takes to start, and most runs never use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/media_audio.h"

namespace vexor::media {

// Raised whenever the calls below change shape, so that a stale module is
// refused instead of called wrongly.
inline constexpr int kMediaModuleVersion = 3;

// A video or music file as the module gets it: opened and checked by the
// engine (a regular file within the media size limit). The module reads it
// through the descriptor, never past `size`, and opens no file of its own.
struct MediaSource {
  int descriptor;
  uint64_t size;
  std::string name;  // for messages
};

struct MediaModuleCalls {
  int version;
  // A sound track as an opaque handle; see TrackReader for what each does.
  // The source's descriptor stays open until track_close.
  void* (*track_open)(const MediaSource& source, int rate, std::string* error);
  // `song` is a whole MIDI file; `name` names it in messages.
  void* (*midi_track_open)(const std::vector<uint8_t>& song, const std::string& name, const std::string& sound_font,
                           int rate, std::string* error);
  TrackStatus (*track_read)(void* track, size_t max_frames, std::vector<int16_t>* out, std::string* error);
  void (*track_close)(void* track);
  // A video decoder as an opaque handle; see VideoReader for what each does.
  // The source's descriptor stays open until video_close.
  void* (*video_open)(const MediaSource& source, std::string* error);
  void (*video_close)(void* video);
  double (*video_duration_seconds)(const void* video);
  bool (*video_advance_to)(void* video, double seconds);
  bool (*video_has_picture)(const void* video);
  bool (*video_picture)(void* video, int width, int height, std::vector<uint32_t>* out);
  bool (*video_rewind)(void* video);
};

// The module's calls, loaded on first use; null with a message when the
// module cannot be found or is of another version.
const MediaModuleCalls* media_module(std::string* error);

}  // namespace vexor::media

// The module's one exported symbol.
extern "C" const vexor::media::MediaModuleCalls* vexor_media_module_calls();
