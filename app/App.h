#pragma once

// The errand command: parses the command line and runs the game or a tool.
// Returns the process exit status.
int run_errand(int argc, char** argv);
