#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/ScriptDriver.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/store/PlayerRaycast.h"
#include "support/E2eScript.h"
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
    // What the physics step hands its narrow phase: colliders at rest pair with nothing.
    const PhysicsWorld::PairStats pairs = world.system<PhysicsWorld>()->pair_stats();
    state.counters["broadphase_pairs"] = pairs.pairs;
    state.counters["manifolds"] = pairs.manifolds;
    state.counters["static_static_pairs"] = pairs.static_static;
}

BENCHMARK_CAPTURE(BM_StoreFrame, Lit, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreFrame, Dark, true)->Unit(benchmark::kMicrosecond);

// The store's end-to-end script headless, from the menu through the opening to
// the basement: the worst frame (scene switches included) and how many times
// faster than real time the whole run goes. frames is the same on any machine.
void BM_StoreScriptHeadless(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double worst_ms = 0;
    double wall_s = 0;
    double game_s = 0;
    long long frames = 0;
    int status = 0;
    for (auto _ : state) {
        World world;
        EngineOptions options;
        options.content_dir = ERRAND_CONTENT_DIR;
        install_engine_systems(world, options);
        ScriptDriver driver;
        if (!attach_e2e_script(state, driver, "store", world)) {
            return;
        }
        const float dt = 1.0f / 60.0f;
        worst_ms = 0;
        frames = 0;
        const auto run_start = Clock::now();
        while (driver.before_frame(dt)) {
            const auto start = Clock::now();
            world.step(dt);
            worst_ms = std::max(worst_ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++frames;
        }
        wall_s = std::chrono::duration<double>(Clock::now() - run_start).count();
        game_s = double(frames) * double(dt);
        status = driver.exit_status();
    }
    state.counters["worst_frame_ms"] = worst_ms;
    state.counters["worst_of_33ms"] = worst_ms / (2000.0 / 60.0);
    state.counters["frames"] = double(frames);
    state.counters["times_real_time"] = game_s / wall_s;
    state.counters["script_status"] = status;
}
BENCHMARK(BM_StoreScriptHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
