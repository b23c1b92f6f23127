// The modal screens built on the toolkit: the message box with two buttons
// that doubles as a status box, and the one-line text prompt. Each takes
// over the canvas and leaves it cleared and the display blank.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vexor::ui {

// Both labels given: a question; the button chosen (1 left, 2 right; Enter
// answers 1, Delete 2). Both labels empty and a text: a status box, drawn
// and left up (the pointer hidden); 0. All three empty: the status box
// removed; 0.
int choice_box(std::string_view text, std::string_view button1, std::string_view button2);

// The answers the keys give in a box of buttons; 0: the key does nothing.
struct ButtonKeys {
  int enter = 1;
  int del = 2;
  int esc = 0;
};
// The question of choice_box with one, two or three buttons (a single or a
// third button stands in the middle); the button clicked, from 1, or the
// answer of a key.
int button_box(std::string_view text, std::span<const std::string_view> labels, const ButtonKeys& keys);

// A prompt over an edited line of text that starts as `text`; the line as
// it stands when the prompt ends (Enter, Esc, the right button or the close
// box).
// `confirmed`, when given, tells whether Enter ended it.
std::string input_box(int minimum_width, std::string_view text, std::string_view prompt, bool* confirmed = nullptr);

}  // namespace vexor::ui
