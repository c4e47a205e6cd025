#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "support/BenchWindow.h"
#include "support/E2eScript.h"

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
};

// Frames on either side of a switch that count as its own: the load's
// requests, parses and builds before it, the first runs and draws after.
constexpr long long kAround = 60;

// A new game in a 1280x720 window, from a fresh start: "Main Menu" (its
// preloads), Play, the opening, the store, "Basement", "BASETEST", played by
// tests/e2e/scene_chain.script with every switch the game's own. Every frame
// is timed as the player sees it (script input, step, GPU, present). For each
// switch: the worst frame within a second of it, the frame it wakes in, the
// first frame after and the scene's median frame; menu_worst_ms is the
// menu's own frames (its preloads), worst_ms the whole chain but the launch.
// The *_cpu_ms counters are the main thread's CPU time: the worst of the two
// frames on either side of the wake, and the scene's median.
void BM_SceneChainWindow(benchmark::State& state) {
    std::vector<double> frames;
    std::vector<double> cpu;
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
        if (!attach_e2e_script(state, driver, "scene_chain", s.world)) {
            return;
        }
        state.ResumeTiming();
        frames.clear();
        frames.reserve(4096);
        cpu.clear();
        cpu.reserve(4096);
        for (auto& sw : switches) {
            sw.wake = -1;
        }
        const float dt = 1.0f / 60.0f;
        // Every frame's time and scene, for a look at where a hitch lies.
        const char* frame_log_path = std::getenv("ERRAND_BENCH_FRAME_LOG");
        std::FILE* frame_log = frame_log_path ? std::fopen(frame_log_path, "w") : nullptr;
        for (;;) {
            const auto start = BenchWindow::Clock::now();
            const double cpu_start = BenchWindow::thread_cpu_ms();
            if (!driver.before_frame(dt)) {
                break;
            }
            s.step_and_present(dt);
            frames.push_back(BenchWindow::ms_since(start));
            cpu.push_back(BenchWindow::thread_cpu_ms() - cpu_start);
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
    auto worst_in = [&](const std::vector<double>& v, long long from, long long to) {
        from = std::clamp(from, 1LL, n);
        to = std::clamp(to, from, n);
        return from == to ? 0.0 : *std::max_element(v.begin() + from, v.begin() + to);
    };
    auto median_in = [&](const std::vector<double>& v, long long from, long long to) {
        std::vector<double> part(v.begin() + std::clamp(from, 0LL, n), v.begin() + std::clamp(to, from, n));
        if (part.empty()) {
            return 0.0;
        }
        std::nth_element(part.begin(), part.begin() + long(part.size() / 2), part.end());
        return part[part.size() / 2];
    };
    for (size_t i = 0; i < switches.size(); ++i) {
        const Switch& sw = switches[i];
        if (sw.wake < 0) {
            const std::string why = std::string("the chain never reached ") + sw.scene;
            state.SkipWithError(why.c_str());
            return;
        }
        const long long next = i + 1 < switches.size() ? switches[i + 1].wake : n;
        const std::string c = sw.counter;
        state.counters[c + "_worst_ms"] = worst_in(frames, sw.wake - kAround, sw.wake + kAround + 1);
        state.counters[c + "_wake_ms"] = frames[size_t(sw.wake)];
        state.counters[c + "_first_ms"] = sw.wake + 1 < n ? frames[size_t(sw.wake + 1)] : 0;
        // The scene's own frames, the floor its switch is seen against.
        state.counters[c + "_median_ms"] = median_in(frames, sw.wake + 1, next);
        // The main thread's work at the switch itself: the frames on either side of the wake.
        state.counters[c + "_switch_cpu_ms"] = worst_in(cpu, sw.wake - 2, sw.wake + 3);
        state.counters[c + "_median_cpu_ms"] = median_in(cpu, sw.wake + 1, next);
    }
    // The first frame loads the menu and draws it once: the game's start, not a switch.
    state.counters["launch_ms"] = frames[0];
    state.counters["menu_worst_ms"] = worst_in(frames, 1, switches[0].wake - kAround);
    state.counters["menu_worst_cpu_ms"] = worst_in(cpu, 1, switches[0].wake - kAround);
    state.counters["menu_median_ms"] = median_in(frames, 1, switches[0].wake);
    const double worst = worst_in(frames, 1, n);
    state.counters["worst_ms"] = worst;
    state.counters["worst_of_33ms"] = worst / kHitchMs;
    state.counters["frames"] = double(n);
}
BENCHMARK(BM_SceneChainWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
