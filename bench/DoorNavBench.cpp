#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/Navigation.h"
#include "support/SceneFrame.h"

namespace {

// A door opening or shutting, as the navigation sees it: a hinge door of the
// main basement, the intro's cell door, the elevator's sliding leaf and the
// store's automatic front door leaf.
// MainLoop: what the frame pays (gathering the level with the leaf as it
// stands, sending the build off, and putting the new mesh in place with every
// agent re-planning); the build itself runs on a worker and is not timed.
// Worker: the whole rebuild, as the worker pays it.
void BM_DoorChangeNavigation(benchmark::State& state, const char* scene_name, const char* part, bool main_loop_only) {
    World world;
    if (!scene_frame::load(state, world, scene_name)) {
        return;
    }
    scene_frame::step(world, 120);
    auto* nav = world.system<Navigation>();
    Scene* scene = world.active_scene();
    NavMeshObstacle* leaf = nullptr;
    for (NavMeshObstacle* o : world.find_components<NavMeshObstacle>()) {
        if (o->game_object().path().ends_with(part)) {
            leaf = o;
        }
    }
    if (!nav || !scene || !leaf) {
        state.SkipWithError((std::string("no obstacle ") + part + " in " + scene_name).c_str());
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

BENCHMARK_CAPTURE(BM_DoorChangeNavigation, MainLoop, "BASETEST", "BathroomDoor", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoorChangeNavigation, Worker, "BASETEST", "BathroomDoor", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoorChangeNavigation, CellDoorMainLoop, "Basement", "CellDoor", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoorChangeNavigation, ElevatorLeafMainLoop, "Basement", "Elevator/LeftLeaf", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoorChangeNavigation, FrontDoorLeafMainLoop, "BlankScene2", "FrontDoor/LeftLeaf", true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
