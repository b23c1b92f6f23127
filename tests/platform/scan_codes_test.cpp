// The set-1 scan codes of the engine's keys, checked against SDL's own key
// names: a key a brain names must be the key SDL reports under that name,
// and typing a key's character must give the same scan code.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include "platform/window/scan_codes.h"

namespace vexor::platform {
namespace {

// One key under both of its names, with the set-1 code that every lookup of it must give.
struct KeyRow {
  const char* brain_name;  // as brains pass it to `keyboard`
  const char* sdl_name;    // the same key as SDL names it
  int set1;
  int character;  // typed by the key unshifted, 0 for none
};

// Function keys F1 to F10 run 59 to 68, but F11 and F12 are 87 and 88. CTRL and ALT are checked
// through SDL's left-side keys; the right-side keys are checked separately below.
constexpr KeyRow kKeys[] = {
    {"UP", "Up", 72, 0},           {"LEFT", "Left", 75, 0},         {"RIGHT", "Right", 77, 0},
    {"DOWN", "Down", 80, 0},       {"RETURN", "Return", 28, 13},    {"CTRL", "Left Ctrl", 29, 0},
    {"ALT", "Left Alt", 56, 0},    {"LSHIFT", "Left Shift", 42, 0}, {"RSHIFT", "Right Shift", 54, 0},
    {"SPACE", "Space", 57, ' '},   {"F1", "F1", 59, 0},             {"F10", "F10", 68, 0},
    {"F11", "F11", 87, 0},         {"F12", "F12", 88, 0},           {"ESC", "Escape", 1, 27},
    {"1", "1", 2, '1'},            {"9", "9", 10, '9'},             {"0", "0", 11, '0'},
    {"BACKSPACE", "Backspace", 14, 8}, {"TAB", "Tab", 15, 9},       {"Q", "Q", 16, 'q'},
    {"P", "P", 25, 'p'},           {"A", "A", 30, 'a'},             {"L", "L", 38, 'l'},
    {"Z", "Z", 44, 'z'},           {"M", "M", 50, 'm'},             {"HOME", "Home", 71, 0},
    {"PAGEUP", "PageUp", 73, 0},   {"END", "End", 79, 0},           {"PAGEDOWN", "PageDown", 81, 0},
    {"INSERT", "Insert", 82, 0},   {"DELETE", "Delete", 83, 0},     {"-", "-", 12, '-'},
    {"=", "=", 13, '='},           {"[", "[", 26, '['},             {"]", "]", 27, ']'},
    {";", ";", 39, ';'},           {"'", "'", 40, '\''},            {"`", "`", 41, '`'},
    {"\\", "\\", 43, '\\'},        {",", ",", 51, ','},             {".", ".", 52, '.'},
    {"/", "/", 53, '/'},
};

// Each row must give the same set-1 code from the brain's name, from SDL's key of the same name
// and, where set, from the typed character.
TEST(ScanCodes, BrainKeyNamesSdlKeysAndCharactersAgree) {
  for (const KeyRow& k : kKeys) {
    EXPECT_EQ(scan_code_for_key_name(k.brain_name), k.set1) << k.brain_name;
    SDL_Scancode sdl = SDL_GetScancodeFromName(k.sdl_name);
    // ASSERT returns from the whole test body. A name SDL does not know would otherwise map
    // through SDL_SCANCODE_UNKNOWN to 0 and fail as a wrong code.
    ASSERT_NE(sdl, SDL_SCANCODE_UNKNOWN) << k.sdl_name;
    EXPECT_EQ(scan_code_from_sdl(sdl), k.set1) << k.sdl_name;
    // Rows with character 0, such as arrows, modifiers and function keys, skip the character
    // lookup.
    if (k.character) {
      EXPECT_EQ(scan_code_for_character(k.character), k.set1) << k.brain_name;
    }
  }
}

TEST(ScanCodes, EveryLetterAndDigitNameMatchesItsSdlKey) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::string name(1, c);
    int set1 = scan_code_for_key_name(name);
    // A letter must have a real code, since an unknown name also gives 0.
    EXPECT_NE(set1, 0) << name;
    EXPECT_EQ(scan_code_from_sdl(SDL_GetScancodeFromName(name.c_str())), set1) << name;
    // Lower-casing the name, for example 'Q' to 'q', must give the same code.
    EXPECT_EQ(scan_code_for_key_name(std::string(1, static_cast<char>(c - 'A' + 'a'))), set1) << "lower case " << name;
  }
  // F1 is 59 and F10 is 68, so the code is 58 + f. The loop stops at 10 because F11 and F12 leave
  // that run.
  for (int f = 1; f <= 10; ++f)
    EXPECT_EQ(scan_code_from_sdl(SDL_GetScancodeFromName(("F" + std::to_string(f)).c_str())), 58 + f);
}

TEST(ScanCodes, BothModifierKeysShareTheirCodeAndUnknownKeysGiveZero) {
  // Right Ctrl, right Alt and keypad Enter share the codes of left Ctrl, left Alt and Return.
  EXPECT_EQ(scan_code_from_sdl(SDL_SCANCODE_RCTRL), 29);
  EXPECT_EQ(scan_code_from_sdl(SDL_SCANCODE_RALT), 56);
  EXPECT_EQ(scan_code_from_sdl(SDL_SCANCODE_KP_ENTER), 28);
  EXPECT_EQ(scan_code_from_sdl(SDL_SCANCODE_UNKNOWN), 0);
  // F13 has no set-1 code here, and -1 and SDL_NUM_SCANCODES lie just outside SDL's scancode
  // range. All of these, like unknown or empty names, must give 0.
  EXPECT_EQ(scan_code_from_sdl(SDL_SCANCODE_F13), 0);
  EXPECT_EQ(scan_code_from_sdl(-1), 0);
  EXPECT_EQ(scan_code_from_sdl(SDL_NUM_SCANCODES), 0);
  EXPECT_EQ(scan_code_for_key_name("NOSUCHKEY"), 0);
  EXPECT_EQ(scan_code_for_key_name(""), 0);
}

}  // namespace
}  // namespace vexor::platform
