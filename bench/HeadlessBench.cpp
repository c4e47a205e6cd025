#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "app/Autoplay.h"
#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The process's CPU time, worker threads included, as a headless run's own
// time would count it.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A headless run of one scene as `errand --headless --scene NAME --seconds 60`
// makes it: how many game seconds pass per CPU second, with and without the
// load, and the allocations a frame over its last thirty seconds, past the
// scene switches of a cut scene (Bullet's counted).
void BM_HeadlessRealTimeRatio(benchmark::State& state, const std::string& scene) {
    constexpr int kFrames = 60 * 60;
    constexpr int kSettleFrames = 30 * 60;
    double load_cpu = 0;
    double run_cpu = 0;
    size_t steady_allocs = 0;
    for (auto _ : state) {
        const double start = cpu_seconds();
        World world;
        EngineOptions options;
        options.content_dir = ERRAND_CONTENT_DIR;
        install_engine_systems(world, options);
        if (!world.system<SceneManager>()->load(scene)) {
            state.SkipWithError("the scene did not load");
            return;
        }
        const double loaded = cpu_seconds();
        size_t allocs_before = 0;
        for (int i = 0; i < kFrames; ++i) {
            if (i == kSettleFrames) {
                allocs_before = alloc_counter::count();
            }
            world.step(kDt);
        }
        steady_allocs += alloc_counter::count() - allocs_before;
        load_cpu += loaded - start;
        run_cpu += cpu_seconds() - loaded;
    }
    const double runs = double(state.iterations());
    const double game = double(kFrames) * double(kDt) * runs;
    state.counters["real_time_ratio"] = game / run_cpu;
    state.counters["with_load_ratio"] = game / (run_cpu + load_cpu);
    state.counters["cpu_s_per_60s"] = (run_cpu + load_cpu) / runs;
    state.counters["allocs_per_frame"] = double(steady_allocs) / (runs * double(kFrames - kSettleFrames));
}

BENCHMARK_CAPTURE(BM_HeadlessRealTimeRatio, MainMenu, std::string("Main Menu"))
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessRealTimeRatio, IntroCutScene, std::string("IntroCutScene"))
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessRealTimeRatio, Store, std::string("BlankScene2"))
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessRealTimeRatio, Basement, std::string("Basement"))
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessRealTimeRatio, BASETEST, std::string("BASETEST"))
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessRealTimeRatio, End, std::string("End"))->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessRealTimeRatio, PlayerScene, std::string("PlayerScene"))
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The bot through the game with the creature on, one seed, as
// `errand --headless --autoplay --creature --seed 1` plays it.
void BM_HeadlessRealTimeRatioBot(benchmark::State& state) {
    AutoplayRun run;
    run.content_dir = ERRAND_CONTENT_DIR;
    run.creature = true;
    double cpu = 0;
    double game = 0;
    double finished = 0;
    for (auto _ : state) {
        const double start = cpu_seconds();
        AutoplayResult result = play_seed(run, 1);
        cpu += cpu_seconds() - start;
        game += result.game_seconds();
        finished += result.finished ? 1 : 0;
    }
    state.counters["real_time_ratio"] = cpu > 0 ? game / cpu : 0;
    state.counters["game_s"] = game / double(state.iterations());
    state.counters["finished"] = finished / double(state.iterations());
}
BENCHMARK(BM_HeadlessRealTimeRatioBot)
    ->Name("BM_HeadlessRealTimeRatio/BotCreature")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
