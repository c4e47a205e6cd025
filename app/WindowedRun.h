#pragma once
#include "app/RunOptions.h"

class World;

// The game in a window. Returns the exit status.
int run_windowed(World& world, const RunOptions& options);
