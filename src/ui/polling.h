// The polling pass every waiting screen of the toolkit shares: in a
// headless run each pass is one step of the input script and of the virtual
// clock, so a script can click and type into a box a brain opened.
#pragma once

#include "ui/buttons.h"

namespace vexor::ui {

// How a waiting screen is answered in this job.
enum class Driver {
  kPerson,      // a window with a person at it
  kScript,      // headless with an input script: its events drive the screen
  kNoScript,    // headless without a script, or no window: answered at once
};
Driver driver();

// One pass: move the script on a step (headless), pump messages and read
// one key from the key queue.
KeyEvent poll_pass();

// True when a headless screen can get no more input: the script has
// delivered everything and no key is waiting in the queue.
bool script_ended();

// The minimise box: the window goes to the task bar and the screen waits,
// drawing nothing, until the window comes back; then the canvas is shown
// again. A desktop that does not minimise the window within `grace_ms`
// leaves it where it is. Only with a person at a window: a headless run has
// no desktop to minimise to.
void minimise_and_wait(int grace_ms = 1000);

// Ends the job because a screen waits for input the script will never give.
[[noreturn]] void end_job_waiting(std::string_view what);

}  // namespace vexor::ui

namespace vexor::ui {

// Waits until no mouse button is down: pass by pass under a script (ending
// when the script does), by pumping otherwise.
void wait_release();
// Empties the key queue once no key is held.
void flush_input();
// A pause between passes when a person is at the window, so a waiting
// screen does not spin the processor.
void idle();

}  // namespace vexor::ui
