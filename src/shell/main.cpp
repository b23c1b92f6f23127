/*
 * Passes the process arguments straight to process_main and returns its status.
 */
#include "shell/process.h"

int main(int argc, char** argv) { return vexor::process_main(argc, argv); }
