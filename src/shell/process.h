// Process entry: start-up in order, the run-mode dispatcher, and orderly
// shutdown in reverse order.
#pragma once

namespace vexor {

int process_main(int argc, char** argv);

}  // namespace vexor
