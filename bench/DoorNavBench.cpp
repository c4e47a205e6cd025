#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/Navigation.h"
#include "support/SceneFrame.h"

namespace {

// A door of the main basement opening or shutting, as the navigation sees it.
// MainLoop: what the frame pays (gathering the level with the leaf as it
// stands, sending the build off, and putting the new mesh in place with every
// agent re-planning); the build itself runs on a worker and is not timed.
// Worker: the whole rebuild, as the worker pays it.
void BM_DoorChangeNavigation(benchmark::State& state, bool main_loop_only) {
    World world;
    if (!scene_frame::load(state, world, "BASETEST")) {
        return;
    }
    scene_frame::step(world, 120);
    auto* nav = world.system<Navigation>();
    Scene* scene = world.active_scene();
    NavMeshObstacle* leaf = nullptr;
    for (NavMeshObstacle* o : world.find_components<NavMeshObstacle>()) {
        if (o->game_object().name() == "BathroomDoor") {
            leaf = o;
        }
    }
    if (!nav || !scene || !leaf) {
        state.SkipWithError("no BathroomDoor obstacle in BASETEST");
        return;
    }
    const size_t agents = world.find_components<NavMeshAgent>().size();
    for (auto _ : state) {
        leaf->carving = !leaf->carving;
        nav->rebuild(*scene);
        if (main_loop_only) {
            state.PauseTiming();
            nav->wait_for_rebuilds();
            state.ResumeTiming();
        }
        nav->install_rebuilds(true);
    }
    state.counters["agents"] = double(agents);
}

BENCHMARK_CAPTURE(BM_DoorChangeNavigation, MainLoop, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoorChangeNavigation, Worker, false)->Unit(benchmark::kMillisecond);

}  // namespace
