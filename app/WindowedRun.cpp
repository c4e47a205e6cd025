#include "app/WindowedRun.h"

#include <cstdio>

// TODO: the window loop. Until the renderer lands this says so and fails as
// bad usage, so scripts and CI use --headless.
int run_windowed(World&, const RunOptions&) {
    std::fprintf(stderr, "errand: the window is not built yet; run with --headless\n");
    return 2;
}
