#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

namespace {

// One headless frame of a shipped scene after it has settled: the menu polls
// the preferences every frame (stage slots, play button, defaults), the
// opening plays its clip.
void BM_FlowSceneFrame(benchmark::State& state, const std::string& scene) {
    World world;
    EngineOptions options;
    options.content_dir = ERRAND_CONTENT_DIR;
    install_engine_systems(world, options);
    auto* scenes = world.system<SceneManager>();
    if (!scenes->load(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (int i = 0; i < 120; ++i) {
        world.step(1.0f / 60.0f);
    }
    for (auto _ : state) {
        world.step(1.0f / 60.0f);
    }
    // The frame's share of the 16.7 ms budget, in percent: seconds per frame times 6000.
    state.counters["budget_%"] =
        benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_FlowSceneFrame, MainMenu, std::string("Main Menu"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FlowSceneFrame, IntroCutScene, std::string("IntroCutScene"))->Unit(benchmark::kMicrosecond);

}  // namespace
