// The stop signals in a child process, so the test runner keeps its own.
#include "platform/signals/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexor::platform {
namespace {

// Runs `body` in a forked child; its exit status, -1 when a signal ended it.
template <typename Body>
int in_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StopSignals, TheFirstSignalIsNotedAndASecondEndsTheProcessAtOnce) {
  struct Case {
    int first, second;
    int status;
  } cases[] = {
      {SIGINT, SIGINT, 130},
      {SIGTERM, SIGINT, 130},  // the status names the signal that ended it
      {SIGINT, SIGTERM, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(stop_signal_name(c.first));
    const int status = in_child([&] {
      install_stop_signals();
      if (stop_signal() != 0) return 1;
      ::raise(c.first);
      if (stop_signal() != c.first) return 2;  // noted, the process goes on
      ::raise(c.second);
      return 3;  // not reached: the second signal leaves at once
    });
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace vexor::platform
