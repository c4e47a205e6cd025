#pragma once
#include <benchmark/benchmark.h>

class World;

// Steps the world one frame (1/60 s) per iteration and reports the heap
// allocations per frame and the frame's share of the 16.7 ms budget, in percent.
void measure_frames(benchmark::State& state, World& world);
