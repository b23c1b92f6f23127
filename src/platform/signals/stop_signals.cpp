#include "platform/signals/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace vexor::platform {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written from a signal handler");

void on_stop_signal(int number) {
  int expected = 0;
  // The first signal asks the job to unwind; another one means the person
  // does not want to wait for it.
  if (!g_signal.compare_exchange_strong(expected, number)) ::_exit(stop_signal_exit_status(number));
}

}  // namespace

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int stop_signal() { return g_signal.load(std::memory_order_relaxed); }

int stop_signal_exit_status(int signal_number) { return 128 + signal_number; }

const char* stop_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

}  // namespace vexor::platform
