#pragma once
#include <string_view>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"

// The frame benchmarks of the shipped scenes: a headless world with the
// game's content, one scene loaded and settled, and the timed frames.
namespace scene_frame {

// Installs the engine and loads the scene; false (and the benchmark skipped) when it does not load.
bool load(benchmark::State& state, World& world, std::string_view scene);
void step(World& world, int frames);
// Times one frame per iteration, with the heap allocations per frame and the
// frame's share of the 16.7 ms budget in percent.
void time_frames(benchmark::State& state, World& world);

}  // namespace scene_frame
