// Small files and element lines for the project loader tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/engine_state.h"
#include "support/temp_folder.h"
#include "world/line_fields.h"
#include "world/project.h"

namespace vexor::test {

// An 8-bit PCX file of the given pixels (row after row), palette entry i =
// (i, 255 - i, 7i).
inline std::string pcx_file(int width, int height, const std::vector<uint8_t>& pixels) {
  std::string out(128, '\0');
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  auto put16 = [&out](size_t at, int v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
  };
  put16(8, width - 1);
  put16(10, height - 1);
  out[65] = 1;
  put16(66, width);
  for (uint8_t p : pixels) {
    if (p >= 0xC0) out.push_back(char(0xC1));
    out.push_back(char(p));
  }
  out.push_back(0x0C);
  for (int i = 0; i < 256; ++i) {
    out.push_back(char(i));
    out.push_back(char(255 - i));
    out.push_back(char(i * 7));
  }
  return out;
}

inline std::string pcx_filled(int width, int height, uint8_t colour) {
  return pcx_file(width, height, std::vector<uint8_t>(size_t(width) * height, colour));
}

inline std::string bytes_of(const void* data, size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

// An element line of type `type` with aspect `aspect`; every numeric field 0
// and scale 1.
inline std::string element_line(int type, const std::string& aspect, const std::string& settings = "") {
  std::string line = "E|" + aspect + "|null_.wav|-";
  for (int f = 5; f <= 50; ++f) line += "|0";
  set_line_field(&line, 35, "0");
  set_line_field(&line, 36, std::to_string(type));
  set_line_field(&line, 37, settings);
  set_line_field(&line, 38, "0/0");
  return line;
}

// Element type codes of the project lines.
inline constexpr int kCameraType = 0, kFlatType = 2, kSpriteType = 5, kFrameType = 6, kBackgroundType = 7,
                     kCounterType = 8, kLightType = 10, kVisualType = 11, kModelType = 13;

// The kit's default aspect of `type`, relative to a working folder; empty
// for types whose aspect is not a file (lights).
inline std::string kit_aspect(int type) {
  switch (type) {
    case kCameraType: return "cameras/default_.03d";
    case kFlatType: return "data/error.pcx";
    case kSpriteType: return "sprites/default_.pcx";
    case kFrameType: return "frames/default_.pcx";
    case kBackgroundType: return "bckgrnds/default_.pcx";
    case kCounterType: return "counters/default_.pcx";
    case kVisualType: return "visuals/default_.v3d";
    case kModelType: return "xvisuals/default_.x";
    default: return "";
  }
}

// Points the shell at `dir` and puts `lines` into the project table.
inline void use_project(const TempFolder& dir, const std::vector<std::string>& lines) {
  EngineState& s = engine();
  s.working_folder = dir.path();
  s.data_folder = dir.path() + "data/";
  s.temp_file = dir.path() + "temp.tmp";
  s.stand_alone = false;
  s.randomise = false;
  ProjectTable& t = project();
  for (auto& l : t.lines) l.clear();
  for (size_t i = 0; i < lines.size(); ++i) t.lines[i] = lines[i];
  t.last = static_cast<int>(lines.size()) - 1;
  t.synced_globals.clear();
  std::memset(arena().collision_map, 0, kCollisionMapBytes);
}

}  // namespace vexor::test
