/*
 * Translates SDL key positions, key names and typed characters into set-1 scan codes, with 0 for
 * anything unknown. SDL codes are resolved by ranges for letters, digits and F1..F10, then by a
 * linear search of kSdlRows, and scan_code_from_sdl caches the result for every SDL code in a
 * table built on its first call. Names are upper-cased and looked up in kKeyNames. Characters go
 * through letter and digit ranges, the shifted digit row, the punctuation pairs and four control
 * bytes.
 */
#include "platform/window/scan_codes.h"

#include <SDL2/SDL_scancode.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace vexor::platform {

namespace {

// Several SDL keys may share one set-1 code: keypad 8 and Up both give 72, and keypad Enter gives
// 28 like Return.
struct SdlRow {
  SDL_Scancode sdl;
  int set1;
};

// Searched in order and the first matching row wins; SDL keys with no row map to 0.
constexpr SdlRow kSdlRows[] = {
    {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_MINUS, 12},      {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},        {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},  {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},    {SDL_SCANCODE_BACKSLASH, 43},  {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},    {SDL_SCANCODE_SLASH, 53},      {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},     {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},  {SDL_SCANCODE_F11, 87},        {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_UP, 72},        {SDL_SCANCODE_PAGEUP, 73},     {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_LEFT, 75},      {SDL_SCANCODE_KP_5, 76},       {SDL_SCANCODE_RIGHT, 77},
    {SDL_SCANCODE_KP_PLUS, 78},   {SDL_SCANCODE_END, 79},        {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_PAGEDOWN, 81},  {SDL_SCANCODE_INSERT, 82},     {SDL_SCANCODE_DELETE, 83},
    {SDL_SCANCODE_KP_7, 71},      {SDL_SCANCODE_KP_8, 72},       {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_4, 75},      {SDL_SCANCODE_KP_6, 77},       {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},      {SDL_SCANCODE_KP_3, 81},       {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_KP_ENTER, 28},   {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_RCTRL, 29},     {SDL_SCANCODE_RALT, 56},
};

// Letters a..z in set 1.
constexpr int kLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Unshifted and shifted punctuation of a US keyboard, key by key.
struct SymbolRow {
  // Both characters of a key give the same code; space lists ' ' in both columns.
  char plain, shifted;
  int set1;
};
constexpr SymbolRow kSymbolRows[] = {
    {'-', '_', 12}, {'=', '+', 13}, {'[', '{', 26}, {']', '}', 27}, {';', ':', 39},
    {'\'', '"', 40}, {'`', '~', 41}, {'\\', '|', 43}, {',', '<', 51}, {'.', '>', 52},
    {'/', '?', 53}, {' ', ' ', 57},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";  // index = the digit on the same key

// Key names brains pass to `keyboard`, upper case.
struct NameRow {
  // Compared against an upper-cased copy of the input, so entries must be upper case.
  const char* name;
  int set1;
};
// Letters, digits and punctuation are listed too, so single-character names such as "A", "1" or
// "/" resolve.
constexpr NameRow kKeyNames[] = {
    {"UP", 72},      {"LEFT", 75},     {"RIGHT", 77},   {"DOWN", 80},      {"RETURN", 28},  {"CTRL", 29},
    {"ALT", 56},     {"LSHIFT", 42},   {"RSHIFT", 54},  {"SPACE", 57},     {"F1", 59},      {"F2", 60},
    {"F3", 61},      {"F4", 62},       {"F5", 63},      {"F6", 64},        {"F7", 65},      {"F8", 66},
    {"F9", 67},      {"F10", 68},      {"F11", 87},     {"F12", 88},       {"ESC", 1},      {"1", 2},
    {"2", 3},        {"3", 4},         {"4", 5},        {"5", 6},          {"6", 7},        {"7", 8},
    {"8", 9},        {"9", 10},        {"0", 11},       {"BACKSPACE", 14}, {"TAB", 15},     {"Q", 16},
    {"W", 17},       {"E", 18},        {"R", 19},       {"T", 20},         {"Y", 21},       {"U", 22},
    {"I", 23},       {"O", 24},        {"P", 25},       {"A", 30},         {"S", 31},       {"D", 32},
    {"F", 33},       {"G", 34},        {"H", 35},       {"J", 36},         {"K", 37},       {"L", 38},
    {"Z", 44},       {"X", 45},        {"C", 46},       {"V", 47},         {"B", 48},       {"N", 49},
    {"M", 50},       {"HOME", 71},     {"PAGEUP", 73},  {"END", 79},       {"PAGEDOWN", 81}, {"INSERT", 82},
    {"DELETE", 83},  {"-", 12},        {"=", 13},       {"[", 26},         {"]", 27},       {";", 39},
    {"'", 40},       {"`", 41},        {"\\", 43},      {",", 51},         {".", 52},       {"/", 53},
};

// Called only while filling the cached table, once per SDL scancode.
int scan_code_from_sdl_rows(int sdl_scancode) {
  // SDL letters are consecutive, so A..Z index kLetterCodes directly; SDL's C is index 2, code 46.
  if (sdl_scancode >= SDL_SCANCODE_A && sdl_scancode <= SDL_SCANCODE_Z)
    return kLetterCodes[sdl_scancode - SDL_SCANCODE_A];
  if (sdl_scancode >= SDL_SCANCODE_1 && sdl_scancode <= SDL_SCANCODE_0)
    return 2 + (sdl_scancode - SDL_SCANCODE_1);  // 1..9 are 2..10, 0 is 11
  // F1..F10 are consecutive in both numberings (59..68); F11 and F12 (87, 88) are not, and come
  // from kSdlRows.
  if (sdl_scancode >= SDL_SCANCODE_F1 && sdl_scancode <= SDL_SCANCODE_F10)
    return 59 + (sdl_scancode - SDL_SCANCODE_F1);
  for (const SdlRow& row : kSdlRows)
    if (row.sdl == sdl_scancode) return row.set1;
  // 0 is the value for a key the engine does not know.
  return 0;
}

}  // namespace

int scan_code_from_sdl(int sdl_scancode) {
  // Built once: the key state is read through this for every SDL key.
  static const std::array<uint8_t, SDL_NUM_SCANCODES> table = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) t[i] = static_cast<uint8_t>(scan_code_from_sdl_rows(i));
    return t;
  }();
  // Negative or too-large values give 0 instead of reading past the table.
  return sdl_scancode >= 0 && sdl_scancode < SDL_NUM_SCANCODES ? table[sdl_scancode] : 0;
}

int scan_code_for_key_name(std::string_view name) {
  // Each byte goes through unsigned char because std::toupper needs a non-negative value for bytes
  // above 127.
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NameRow& row : kKeyNames)
    if (upper == row.name) return row.set1;
  return 0;
}

int scan_code_for_character(int character) {
  // Upper and lower case share a key, so the shift state is not part of the result.
  if (character >= 'a' && character <= 'z') return kLetterCodes[character - 'a'];
  if (character >= 'A' && character <= 'Z') return kLetterCodes[character - 'A'];
  if (character >= '1' && character <= '9') return 2 + (character - '1');
  if (character == '0') return 11;
  // The range check keeps 0 from matching the string's terminating byte and keeps values outside
  // char from being converted before the search.
  if (const char* p = character > 0 && character < 128 ? std::strchr(kShiftedDigits, character) : nullptr) {
    int digit = static_cast<int>(p - kShiftedDigits);
    // The index is the digit on the key: '!' at 1 gives code 2, '(' at 9 gives 10, and ')' at 0
    // gives 11, the 0 key.
    return digit == 0 ? 11 : 1 + digit;
  }
  // Either column matches, so '-' and '_' both give 12.
  for (const SymbolRow& row : kSymbolRows)
    if (character == row.plain || character == row.shifted) return row.set1;
  // The control bytes of Backspace, Tab, Enter and Esc map to those keys.
  switch (character) {
    case 8: return 14;
    case 9: return 15;
    case 13: return 28;
    case 27: return 1;
    default: return 0;
  }
}

}  // namespace vexor::platform
