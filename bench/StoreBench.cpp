#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"
#include "game/store/PlayerRaycast.h"
#include "support/AllocationCounter.h"

namespace {

// One headless frame of the store. Dark: the four groceries lie on the counter,
// so every frame the counter checker snaps the front door shut and starts a
// new lights-out sequence on top of the running ones, the heaviest the store gets.
void BM_StoreFrame(benchmark::State& state, bool dark) {
    World world;
    EngineOptions options;
    options.content_dir = ERRAND_CONTENT_DIR;
    install_engine_systems(world, options);
    if (!world.system<SceneManager>()->load("BlankScene2")) {
        state.SkipWithError("the scene did not load");
        return;
    }
    world.step(1.0f / 60.0f);
    if (dark) {
        PlayerRaycast* hub = world.find_component<PlayerRaycast>();
        if (!hub) {
            state.SkipWithError("no PlayerRaycast in the store");
            return;
        }
        hub->PlacedTomatoCan = hub->PlacedBread = hub->PlacedPizza = hub->PlacedNoodles = true;
    }
    // Past the lights-out's last step, so the overlapping sequences are in steady state.
    for (int i = 0; i < 180; ++i) {
        world.step(1.0f / 60.0f);
    }
    const size_t allocs_before = alloc_counter::count();
    for (auto _ : state) {
        world.step(1.0f / 60.0f);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(alloc_counter::count() - allocs_before), benchmark::Counter::kAvgIterations);
    const PhysicsWorld::PairStats pairs = world.system<PhysicsWorld>()->pair_stats();
    state.counters["broadphase_pairs"] = pairs.pairs;
    state.counters["manifolds"] = pairs.manifolds;
    state.counters["static_static_pairs"] = pairs.static_static;
    // The frame's share of the 16.7 ms budget, in percent: seconds per frame times 6000.
    state.counters["budget_%"] =
        benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_StoreFrame, Lit, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreFrame, Dark, true)->Unit(benchmark::kMicrosecond);

}  // namespace
