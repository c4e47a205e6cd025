#pragma once
#include "app/RunOptions.h"

class World;

// The loop without a window: fixed frame times, as fast as the machine goes.
// Runs until the script ends, the frame limit is reached or a stop signal
// arrives. Returns the exit status.
int run_headless(World& world, const RunOptions& options);
