/*
 * Loads a scene into a headless world and steps it at a fixed 1/60 s. load() must succeed first;
 * step() then settles the scene untimed, and time_frames() runs the same step inside the benchmark
 * loop.
 */
#include "support/SceneFrame.h"

#include "engine/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/AllocationCounter.h"

namespace scene_frame {

namespace {
constexpr float kDt = 1.0f / 60.0f;
}  // namespace

bool load(benchmark::State& state, World& world, std::string_view scene) {
    EngineOptions options;
    options.content_dir = ERRAND_CONTENT_DIR;
    // The SceneManager used next is one of the systems this adds.
    install_engine_systems(world, options);
    if (!world.system<SceneManager>()->load(scene)) {
        state.SkipWithError("the scene did not load");
        return false;
    }
    return true;
}

void step(World& world, int frames) {
    for (int i = 0; i < frames; ++i) {
        world.step(kDt);
    }
}

void time_frames(benchmark::State& state, World& world) {
    // Starts after loading and settling, so their allocations are not counted.
    const size_t allocs_before = alloc_counter::count();
    for (auto _ : state) {
        world.step(kDt);
    }
    // The library divides by the iterations: 500 allocations over 250 frames report 2.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(alloc_counter::count() - allocs_before), benchmark::Counter::kAvgIterations);
    // Seconds per frame times 6000.
    state.counters["budget_%"] =
        benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace scene_frame
