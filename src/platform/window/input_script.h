// Scripted input for headless runs: keys, characters, mouse and joystick
// events by logic step, and answers to message boxes.
//
// One event per line; a line starting with `#` is a comment. Lines begin with the logic step
// (counted from 0) at which the event is delivered:
//   STEP key SC [CHAR]        key pressed in that step (held for that step),
//                             with an optional character: one printable
//                             character, or #CODE for any byte
//   STEP down SC / STEP up SC key held from one step until released
//   STEP text WORDS...        the rest of the line typed character by character
//   STEP mouse X Y            cursor position (the engine clamps it to the display)
//   STEP buttons B            mouse button bits (1 left, 2 right, 4 middle)
//   STEP wheel DELTA          wheel turned (120 per notch, positive forward)
//   STEP joy N axis x|y|z|rx|ry|rz V
//                             joystick N (1 or 2): x, y, z as the engine reads
//                             them (-1000..1000), rotations raw (0..65535)
//   STEP joy N button I 0|1   button 0..31 down or up
//   STEP joy N hat H V        hat 1..4: V in hundredths of a degree, or -1 for centred
//   STEP joy N plug           a new device in slot N: present, centred
//   STEP joy N unplug         the device is lost: it keeps its last values and
//                             its events are ignored until the next plug
// A joystick is absent until its first event; from then on it is present,
// its hats centred until set.
// and, without a step, answers for message boxes in the order they appear:
//   answer K                  click button K (counted from 1) as the box opens
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vexor::platform {

struct ScriptEvent {
  enum class Kind { kKey, kDown, kUp, kCharacter, kMouse, kButtons, kWheel, kJoyAxis, kJoyButton, kJoyHat, kJoyPlug, kJoyUnplug };
  int64_t step = 0;
  Kind kind = Kind::kKey;
  int a = 0, b = 0, c = 0;  // meaning by kind (scan code / character / x, y / joystick, index, value)
};

struct InputScript {
  std::vector<ScriptEvent> events;  // sorted by step, stable
  std::deque<int> box_answers;
};

// Parses a script; false with "line N: ..." in `error` on the first bad line.
bool parse_input_script(std::string_view text, InputScript* out, std::string* error);

}  // namespace vexor::platform
