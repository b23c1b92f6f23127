/*
 * Records every box in engine().message_boxes and prints it, then gets its answer from the
 * installed service or, with none, from the window's scripted answers. Each answer, set to 1 when
 * out of range, is appended to engine().box_answers. abandon_job calls the installed handler
 * first, then prints the reason and leaves without running static destructors.
 */
#include "core/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/engine_state.h"

namespace vexor {

namespace {

// The answer the input script gives, else the first button.
int scripted_answer(int count) {
  const EngineState& s = engine();
  if (s.window)
    if (auto answer = s.window->next_box_answer(); answer && *answer >= 1 && *answer <= count) return *answer;
  return 1;
}

MessageBoxService* g_service = nullptr;
AbandonHandler g_abandon = nullptr;

}  // namespace

void set_message_box_service(MessageBoxService* service) { g_service = service; }

int message_box(std::string_view text, std::initializer_list<std::string_view> buttons) {
  engine().message_boxes.emplace_back(text);
  std::fprintf(stderr, "vexor: box: %.*s\n", static_cast<int>(text.size()), text.data());
  const int count = static_cast<int>(buttons.size());
  if (!g_service) {
    const int choice = scripted_answer(count);
    engine().box_answers.push_back(choice);
    return choice;
  }
  int choice = g_service->ask(text, std::span<const std::string_view>(buttons.begin(), buttons.size()));
  if (choice < 1 || choice > count) choice = 1;
  engine().box_answers.push_back(choice);
  return choice;
}

void set_abandon_handler(AbandonHandler handler) { g_abandon = handler; }

void abandon_job(std::string_view why) {
  if (g_abandon) g_abandon(why);
  std::fprintf(stderr, "vexor: %.*s\n", static_cast<int>(why.size()), why.data());
  // Flushes every output stream first, since _Exit does not.
  std::fflush(nullptr);
  std::_Exit(1);
}

void diagnostic_box(double value, std::string_view text) {
  char first[64];
  std::snprintf(first, sizeof first, "Value: %g\n", value);
  message_box(std::string(first) + std::string(text), {" OK "});
}

}  // namespace vexor
