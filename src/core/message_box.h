// Boxes the engine shows the user. Every box is recorded for the harness and
// printed on standard error, then answered by the installed box service: the
// screen toolkit draws and runs it; with none installed (the headless harness)
// the input script answers, or else the first button.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

namespace vexor {

// Implemented by whatever can show a box to the user.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows the box and gives the number of the button chosen, from 1.
  virtual int ask(std::string_view text, std::span<const std::string_view> buttons) = 0;
};

// Installs `service` (not owned); null puts back the scripted answers.
void set_message_box_service(MessageBoxService* service);

// Shows `text` (`|` separates lines) with the given buttons; the number of
// the button chosen, from 1.
int message_box(std::string_view text, std::initializer_list<std::string_view> buttons);

// Ends the job at once because it cannot go on (a box waits for input
// that will never come): the handler the shell installs writes what the
// harness asked for and leaves with status 1; without one the reason is
// printed and the process leaves.
using AbandonHandler = void (*)(std::string_view why);
void set_abandon_handler(AbandonHandler handler);
[[noreturn]] void abandon_job(std::string_view why);

// The diagnostic box: "Value: " and the value in six significant digits, then the text.
void diagnostic_box(double value, std::string_view text);

}  // namespace vexor
