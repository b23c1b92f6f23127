// Ctrl-C and the system's polite stop (SIGINT, SIGTERM) end a job the way
// Esc does: the handler only notes the signal, and the engine's message
// pump and run loop read the note and unwind, so the run's files, state
// dump and screenshot are still written. A second signal while the job is
// unwinding ends the process at once.
#pragma once

namespace vexor::platform {

// Installs the handlers for SIGINT and SIGTERM. Safe to call again.
void install_stop_signals();

// The stop signal received (SIGINT or SIGTERM); 0 while none has come.
int stop_signal();

// The exit status for a process a signal stopped: 128 plus its number, as
// shells report it.
int stop_signal_exit_status(int signal_number);

// The signal's name as a user knows it ("SIGINT"), for messages.
const char* stop_signal_name(int signal_number);

}  // namespace vexor::platform
