#include <benchmark/benchmark.h>

#include <chrono>

#include "app/Autoplay.h"

namespace {

// The bot over 36 seeds with the creature on (every arrangement comes up
// among them), headless: the share of seeds it finished and how many game
// seconds it plays per wall second. Each iteration is a whole run of all
// seeds, so one iteration is enough.
void BM_AutoplaySeeds(benchmark::State& state) {
    AutoplayRun run;
    run.content_dir = ERRAND_CONTENT_DIR;
    run.creature = state.range(0) != 0;
    const uint64_t seeds = 36;
    double finished = 0;
    double game = 0;
    double wall = 0;
    double catches = 0;
    for (auto _ : state) {
        for (uint64_t seed = 1; seed <= seeds; ++seed) {
            auto start = std::chrono::steady_clock::now();
            AutoplayResult result = play_seed(run, seed);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            finished += result.finished ? 1 : 0;
            game += result.game_seconds();
            catches += result.catches();
        }
    }
    double runs = double(state.iterations()) * double(seeds);
    state.counters["finished_%"] = 100.0 * finished / runs;
    state.counters["game_per_wall"] = wall > 0 ? game / wall : 0;
    state.counters["catches_per_seed"] = catches / runs;
}

BENCHMARK(BM_AutoplaySeeds)->Arg(1)->ArgName("creature")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
