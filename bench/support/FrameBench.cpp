/*
 * Steps a world the caller has already set up, and turns the loop's totals into per-frame
 * counters.
 */
#include "support/FrameBench.h"

#include "engine/core/World.h"
#include "support/AllocationCounter.h"

void measure_frames(benchmark::State& state, World& world) {
    // Read just before the loop, so allocations made during setup stay out of the average.
    const size_t allocs_before = alloc_counter::count();
    for (auto _ : state) {
        world.step(1.0f / 60.0f);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(alloc_counter::count() - allocs_before), benchmark::Counter::kAvgIterations);
    // Seconds per frame times 6000.
    state.counters["budget_%"] =
        benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
