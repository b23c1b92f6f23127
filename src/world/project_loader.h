// Turning the project's element lines into the element and object tables.
//
// The load pass reads every element's aspect files into object records and
// the aspect heap; the initialisation pass fills every element record from
// its line (units, random spread, flags, field-35 parameters, type settings,
// area defaults), copies the last record up to the end of the table, sets the
// start countdowns, empties the track recording and the race tables, builds
// the collision pair list and radii, scales the areas, and sets up the
// synchronised globals and the session key.
//
// Both passes work on project() lines 0..last and are run in this order, once
// per load, before the brains are compiled. The 3D scene (meshes of visuals,
// models and 3D shapes) is built afterwards from the object records.
#pragma once

#include <functional>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/arena.h"

namespace vexor {

struct LoadOptions {
  // The virtual editor's preview: only the first frame of animated aspects.
  bool editor_preview = false;
  // Scale of sprite and background rectangles in percent for the display
  // mode: 100 at 640 x 480, 125 at 800 x 600, 160 at 1024 x 768.
  int32_t display_scale_percent = 100;
  // A network game is running: the session key is computed.
  bool network_active = false;
  // Builds the run's scene once the objects are loaded. It measures the
  // boxes of visuals and X models, so it runs before the areas are scaled
  // and the radii derived from them.
  std::function<void()> build_scene = nullptr;
  // Told when each pass begins, so the user can be shown a status line.
  std::function<void()> before_load = nullptr;
  std::function<void()> before_init = nullptr;
};

// Start countdowns set at every load, in frames.
inline constexpr int32_t kNetworkStartCountdown = 3;
inline constexpr int32_t kPolygonCollisionStartCountdown = 5;

// What the passes leave for the rest of the engine.
struct LoaderState {
  // Index of each element's first object.
  std::array<int32_t, kMaxElements> first_object{};
  // Entry k is the object that object k copies (k itself when it was read).
  std::array<int32_t, kMaxObjects> object_source{};
  int object_count = 0;
  int element_count = 0;
  // The BOUNDARY element whose current object is a ground map; -1 when none.
  int ground_element = -1;
  int32_t network_start_countdown = 0;
  int32_t polygon_collision_countdown = 0;
  // (machine << 16) | global, from the project's hood line.
  std::vector<int32_t> synced_globals;
  int32_t session_key = 0;
  // Every element's area, radius and radius_max before scaling.
  std::array<std::array<int32_t, 6>, kMaxElements> unscaled_area{};
  std::array<int32_t, kMaxElements> unscaled_radius{};
  std::array<int32_t, kMaxElements> unscaled_radius_max{};
  // Status texts shown during the load, in order.
  std::vector<std::string> shown;
  // Capacity failures of the last load pass.
  bool heap_full = false;
  bool objects_full = false;
};

LoaderState& loader_state();

// The load pass. False when the aspect heap or the object table could not
// hold everything; the elements that did not fit get empty objects (heap) or
// none (table), and the tables stay consistent.
bool project_load_pass(const LoadOptions& options = {});

// The initialisation pass; call after project_load_pass.
void project_init_pass(const LoadOptions& options = {});

// Both passes; the result of the load pass.
bool load_project_objects(const LoadOptions& options = {});

}  // namespace vexor
