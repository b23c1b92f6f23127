/*
 * Turns the line-based script into ScriptEvents and queued message-box answers. Each line is split
 * into whitespace words: the first is the step, the second picks the event kind, and that kind's
 * arguments are checked before the event is appended to out. The first bad line stops parsing, and
 * events appended before it stay in out. Events are then stably sorted by step.
 */
#include "platform/window/input_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/window/scan_codes.h"

namespace vexor::platform {

namespace {

// Only a whole decimal word passes, because from_chars must consume every character. "12a", an
// empty word, a leading '+' and values that overflow int64_t all fail.
bool to_int(const std::string& word, int64_t* out) {
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, *out);
  return ec == std::errc() && p == end;
}

// A character argument: one byte, or #CODE.
bool to_character(const std::string& word, int* out) {
  // A single byte stands for itself, cast through unsigned char so bytes above 127 give 128..255.
  // A lone "#" is therefore the character '#'.
  if (word.size() == 1) {
    *out = static_cast<unsigned char>(word[0]);
    return true;
  }
  int64_t code;
  // "#65" gives 65, while "#256" or "#-1" fail the range check.
  if (word.size() > 1 && word[0] == '#' && to_int(word.substr(1), &code) && code >= 0 && code < 256) {
    *out = static_cast<int>(code);
    return true;
  }
  return false;
}

// The index is what axis events store in ScriptEvent::b; -1 marks an unknown name, which the
// caller rejects.
int axis_index(const std::string& name) {
  static const char* const kNames[] = {"x", "y", "z", "rx", "ry", "rz"};
  for (int i = 0; i < 6; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

}  // namespace

bool parse_input_script(std::string_view text, InputScript* out, std::string* error) {
  std::istringstream in{std::string(text)};
  std::string line;
  int line_number = 0;
  // error may be null; the message carries the 1-based line number of the line being parsed.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(line_number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++line_number;
    // Strips a trailing CR so CRLF scripts parse the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string& body = line;
    std::istringstream words(body);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // A comment only needs its first word to start with '#', not the first column.
    if (w.empty() || w[0][0] == '#') continue;

    // Answers have no step and queue in script order.
    if (w[0] == "answer") {
      int64_t k;
      if (w.size() != 2 || !to_int(w[1], &k) || k < 1) return fail("answer needs a button number from 1");
      out->box_answers.push_back(static_cast<int>(k));
      continue;
    }
    int64_t step;
    if (!to_int(w[0], &step) || step < 0) return fail("expected a step number or 'answer'");
    if (w.size() < 2) return fail("missing event");
    const std::string& kind = w[1];
    auto number = [&](size_t i, int64_t* v) { return i < w.size() && to_int(w[i], v); };
    ScriptEvent e;
    e.step = step;
    int64_t v1 = 0, v2 = 0, v3 = 0;
    if (kind == "key" || kind == "down" || kind == "up") {
      if (!number(2, &v1) || v1 < 0 || v1 > 255) return fail(kind + " needs a scan code 0..255");
      // b = -1 means no character; words after the fourth are ignored.
      e.kind = kind == "key" ? ScriptEvent::Kind::kKey : kind == "down" ? ScriptEvent::Kind::kDown : ScriptEvent::Kind::kUp;
      e.a = static_cast<int>(v1);
      e.b = -1;
      if (kind == "key" && w.size() > 3 && !to_character(w[3], &e.b)) return fail("bad character '" + w[3] + "'");
      out->events.push_back(e);
    } else if (kind == "text") {
      // The text is cut from the raw line to keep inner spaces, skipping one separator after
      // "text". "3 text hi there" types "hi there", one kCharacter event per byte at step 3. Extra
      // spaces after the first are typed too.
      size_t at = body.find("text");
      std::string typed = at + 5 <= body.size() ? body.substr(at + 5) : "";
      for (unsigned char ch : typed) {
        e.kind = ScriptEvent::Kind::kCharacter;
        e.a = scan_code_for_character(ch);
        e.b = ch;
        out->events.push_back(e);
      }
    } else if (kind == "mouse") {
      // Coordinates are not range-checked here.
      if (!number(2, &v1) || !number(3, &v2)) return fail("mouse needs X Y");
      e.kind = ScriptEvent::Kind::kMouse;
      e.a = static_cast<int>(v1);
      e.b = static_cast<int>(v2);
      out->events.push_back(e);
    } else if (kind == "buttons" || kind == "wheel") {
      if (!number(2, &v1)) return fail(kind + " needs a number");
      e.kind = kind == "buttons" ? ScriptEvent::Kind::kButtons : ScriptEvent::Kind::kWheel;
      e.a = static_cast<int>(v1);
      out->events.push_back(e);
    } else if (kind == "joy") {
      // a holds the joystick number for every joystick event; plug and unplug need nothing more.
      if (!number(2, &v1) || (v1 != 1 && v1 != 2) || w.size() < 4) return fail("joy needs N (1 or 2) and an event");
      e.a = static_cast<int>(v1);
      const std::string& what = w[3];
      if (what == "plug" || what == "unplug") {
        e.kind = what == "plug" ? ScriptEvent::Kind::kJoyPlug : ScriptEvent::Kind::kJoyUnplug;
        out->events.push_back(e);
        continue;
      }
      if (w.size() < 5) return fail("joy " + what + " needs more values");
      if (what == "axis") {
        int index = axis_index(w[4]);
        if (index < 0 || !number(5, &v3)) return fail("joy axis needs x|y|z|rx|ry|rz and a value");
        e.kind = ScriptEvent::Kind::kJoyAxis;
        e.b = index;
      } else if (what == "button" || what == "hat") {
        if (!number(4, &v2) || !number(5, &v3)) return fail("joy " + what + " needs an index and a value");
        if (what == "button" && (v2 < 0 || v2 > 31)) return fail("joystick buttons are 0..31");
        if (what == "hat" && (v2 < 1 || v2 > 4)) return fail("joystick hats are 1..4");
        e.kind = what == "button" ? ScriptEvent::Kind::kJoyButton : ScriptEvent::Kind::kJoyHat;
        e.b = static_cast<int>(v2);
      } else {
        return fail("unknown joystick event '" + what + "'");
      }
      // c carries the value for axis, button and hat events; those values are not range-checked
      // here.
      e.c = static_cast<int>(v3);
      out->events.push_back(e);
    } else {
      return fail("unknown event '" + kind + "'");
    }
  }
  // A stable sort keeps same-step events in script order, so "5 down 30" before "5 up 30" stays
  // that way.
  std::stable_sort(out->events.begin(), out->events.end(),
                   [](const ScriptEvent& x, const ScriptEvent& y) { return x.step < y.step; });
  return true;
}

}  // namespace vexor::platform
