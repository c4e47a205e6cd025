#include <benchmark/benchmark.h>

#include "game/store/PlayerRaycast.h"
#include "support/SceneFrame.h"

namespace {

// One headless frame of the store. Dark: the four groceries lie on the counter,
// so every frame the counter checker snaps the front door shut and starts a
// new lights-out sequence on top of the running ones, the heaviest the store gets.
void BM_StoreFrame(benchmark::State& state, bool dark) {
    World world;
    if (!scene_frame::load(state, world, "BlankScene2")) {
        return;
    }
    scene_frame::step(world, 1);
    if (dark) {
        PlayerRaycast* hub = world.find_component<PlayerRaycast>();
        if (!hub) {
            state.SkipWithError("no PlayerRaycast in the store");
            return;
        }
        hub->PlacedTomatoCan = hub->PlacedBread = hub->PlacedPizza = hub->PlacedNoodles = true;
    }
    // Past the lights-out's last step, so the overlapping sequences are in steady state.
    scene_frame::step(world, 180);
    scene_frame::time_frames(state, world);
}

BENCHMARK_CAPTURE(BM_StoreFrame, Lit, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreFrame, Dark, true)->Unit(benchmark::kMicrosecond);

}  // namespace
