// Aspect loaders: one per aspect kind, each given the aspect path (as written
// in the element line) and the object record to fill. They read through the
// package temporary file in stand-alone mode, place their data in the aspect
// heap, and replace a missing or bad file by the kind's default in the
// working folder. Every file is untrusted: sizes, counts and offsets are
// checked before anything is copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/element_record.h"

namespace vexor {

enum class AspectResult {
  kOk,
  kFallback,  // neither the file nor its default was usable; a safe empty object was made
  kHeapFull,  // the aspect heap could not hold the data; the object is left empty
};

// Default assets, relative to the working folder.
inline constexpr std::string_view kDefaultCamera = "cameras/default_.03d";
inline constexpr std::string_view kDefaultBackground = "bckgrnds/default_.pcx";
inline constexpr std::string_view kDefaultGroundMap = "grndmaps/default_.m3d";
inline constexpr std::string_view kDefaultVisual = "visuals/default_.v3d";
inline constexpr std::string_view kDefaultCounter = "counters/default_.pcx";
inline constexpr std::string_view kErrorImage = "data/error.pcx";

inline constexpr size_t kCameraFileBytes = 176;
// Readers take no larger files. A camera uses its first 176 bytes; a track
// records 720 bytes a second, so this is hours of it (what the aspect heap
// cannot hold is then refused by the heap).
inline constexpr size_t kCameraFileMaxBytes = 65536;
inline constexpr size_t kTrackFileMaxBytes = size_t{16} << 20;
inline constexpr int kCameraDataInts = 28;
inline constexpr int kColourTableBytes = 512;  // 256 16-bit device colours
inline constexpr int kCounterGlyphs = 13;
inline constexpr int kCounterTableInts = 28;
inline constexpr size_t kEmptyTrackBytes = 24;
// Frame images are encoded for the 640 x 480 screen.
inline constexpr int kFrameScreenWidth = 640;
inline constexpr int kFrameScreenHeight = 480;
// Sprite spans end with this word.
inline constexpr int32_t kSpanListEnd = 0x7FFFFFFF;

// A default asset's full path.
std::string working_path(std::string_view relative);
// The path a reader opens for an aspect file: the file itself, or in
// stand-alone mode its restored copy in the temporary file.
std::string aspect_read_path(std::string_view source);

AspectResult load_camera(std::string_view path, ObjectRecord& o);
// Flat shape: 32-bit texels; bit 2 of `start_flags` (field 33) makes pure
// black texels transparent (alpha 0), otherwise every texel is opaque.
AspectResult load_flat_shape(std::string_view path, ObjectRecord& o, int32_t start_flags);
AspectResult load_sprite(std::string_view path, ObjectRecord& o);
AspectResult load_frame(std::string_view path, ObjectRecord& o);
AspectResult load_background(std::string_view path, ObjectRecord& o);
AspectResult load_counter(std::string_view path, ObjectRecord& o);
AspectResult load_track(std::string_view path, ObjectRecord& o);
// Light from field 37: kind / r-g-b / third value.
void load_light(std::string_view settings, ObjectRecord& o);
// Number of frames of a visual file (its default when missing); at least 1.
int visual_frames(std::string_view path);
void make_visual_object(ObjectRecord& o, int frame);
void make_model_object(ObjectRecord& o, int element_index, int frame);
// Ground map (".m3d"); see ground_map.h for the file.
AspectResult load_ground_map(std::string_view path, ObjectRecord& o);

// Name of animation frame n >= 2 of a flat shape or sprite: the path without
// its last three characters, then n in three digits (walk.pcx -> walk.002).
// Empty when the path is too short to hold a frame number.
std::string image_frame_path(std::string_view first, int frame);

}  // namespace vexor
