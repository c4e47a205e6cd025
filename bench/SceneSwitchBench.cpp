#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "support/BenchWindow.h"

namespace {

constexpr double kHitchMs = 2 * BenchWindow::kBudgetMs;

// The switch into the store in a window: the main menu up, then the store
// loaded in the background as the game does, every frame timed until a few
// frames after it is drawn. worst_ms is the hitch a player would see.
void BM_StoreSwitchWorstFrame(benchmark::State& state) {
    BenchWindow s;
    if (!s.open(state, 1280, 720)) {
        return;
    }
    double worst = 0;
    double wake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.world.system<SceneManager>()->load("Main Menu");
        for (int i = 0; i < 5; ++i) {
            s.frame();
        }
        state.ResumeTiming();
        auto load = s.world.system<SceneManager>()->load_async("BlankScene2");
        int after = 0;
        worst = 0;
        while (after < 5) {
            double ms = s.frame();
            worst = std::max(worst, ms);
            if (load->is_done()) {
                wake = after == 0 ? ms : wake;
                ++after;
            }
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["wake_frame_ms"] = wake;
    state.counters["worst_of_33ms"] = worst / kHitchMs;
}
BENCHMARK(BM_StoreSwitchWorstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The frames a player sees around one switch of the chain.
struct Switch {
    const char* scene;
    const char* counter;
    // Frame index at whose end the scene was active; -1 until then.
    long long wake = -1;
    double worst_ms = 0;
    double wake_ms = 0;
    double first_ms = 0;
};

// Frames on either side of a switch that count as its own: the load's
// requests, parses and builds before it, the first runs and draws after.
constexpr long long kAround = 60;

// A new game in a 1280x720 window, from a fresh start: "Main Menu" (its
// preloads), Play, the opening, the store, "Basement", "BASETEST", played by
// tests/e2e/scene_chain.script with every switch the game's own. Every frame
// is timed as the player sees it (script input, step, GPU, present). For each
// switch: the worst frame within a second of it, the frame it wakes in and
// the first frame after; menu_worst_ms is the menu's own frames (the
// preloads), worst_ms the whole chain.
void BM_SceneChainWindow(benchmark::State& state) {
    std::vector<double> frames;
    std::array<Switch, 4> switches{
        {{"IntroCutScene", "intro"}, {"BlankScene2", "store"}, {"Basement", "basement"}, {"BASETEST", "basetest"}}};
    int status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchWindow s;
        if (!s.open(state, 1280, 720)) {
            return;
        }
        ScriptDriver driver;
        add_input_commands(driver);
        std::vector<std::string> errors;
        if (!driver.load(std::string(ERRAND_TEST_FIXTURES) + "/../e2e/scene_chain.script", errors)) {
            state.SkipWithError("the scene chain script did not load");
            return;
        }
        driver.attach(s.world);
        state.ResumeTiming();
        frames.clear();
        frames.reserve(4096);
        for (auto& sw : switches) {
            sw.wake = -1;
        }
        const float dt = 1.0f / 60.0f;
        // Every frame's time and scene, for a look at where a hitch lies.
        const char* frame_log_path = std::getenv("ERRAND_BENCH_FRAME_LOG");
        std::FILE* frame_log = frame_log_path ? std::fopen(frame_log_path, "w") : nullptr;
        for (;;) {
            const auto start = BenchWindow::Clock::now();
            if (!driver.before_frame(dt)) {
                break;
            }
            s.step_and_present(dt);
            frames.push_back(BenchWindow::ms_since(start));
            const Scene* active = s.world.active_scene();
            if (frame_log) {
                std::fprintf(frame_log, "%zu\t%.2f\t%s\n", frames.size() - 1, frames.back(),
                             active ? active->name().c_str() : "");
            }
            for (auto& sw : switches) {
                if (sw.wake < 0 && active && active->name() == sw.scene) {
                    sw.wake = (long long)frames.size() - 1;
                }
            }
        }
        status = driver.exit_status();
        if (frame_log) {
            std::fclose(frame_log);
        }
    }
    if (status != 0) {
        state.SkipWithError("the scene chain script failed (run it headless to see where)");
        return;
    }
    const auto n = (long long)frames.size();
    auto worst_in = [&](long long from, long long to) {
        from = std::clamp(from, 0LL, n);
        to = std::clamp(to, from, n);
        return from == to ? 0.0 : *std::max_element(frames.begin() + from, frames.begin() + to);
    };
    for (auto& sw : switches) {
        if (sw.wake < 0) {
            const std::string why = std::string("the chain never reached ") + sw.scene;
            state.SkipWithError(why.c_str());
            return;
        }
        sw.worst_ms = worst_in(sw.wake - kAround, sw.wake + kAround + 1);
        sw.wake_ms = frames[size_t(sw.wake)];
        sw.first_ms = sw.wake + 1 < n ? frames[size_t(sw.wake + 1)] : 0;
        const std::string c = sw.counter;
        state.counters[c + "_worst_ms"] = sw.worst_ms;
        state.counters[c + "_wake_ms"] = sw.wake_ms;
        state.counters[c + "_first_ms"] = sw.first_ms;
    }
    const double worst = worst_in(0, n);
    state.counters["menu_worst_ms"] = worst_in(0, switches[0].wake - kAround);
    state.counters["worst_ms"] = worst;
    state.counters["worst_of_33ms"] = worst / kHitchMs;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["frames"] = double(n);
}
BENCHMARK(BM_SceneChainWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
