#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneManager.h"
#include "game/player/CameraController.h"
#include "game/store/PlayerRaycast.h"
#include "support/AllocationCounter.h"
#include "support/BenchWindow.h"

namespace {

constexpr double kBudgetMs = BenchWindow::kBudgetMs;

// The real store in an offscreen window.
struct StoreWindow : BenchWindow {
    void look_from(const std::string& spot, const std::string& target, float pitch) {
        ::look_from(world, spot, target, pitch);
    }
};

enum class View { Start, Lit, Dark, NearWall, Basement };

// Start: where a new game stands the player, by the car, the store ahead.
// Lit: just inside the door, down the aisles. Dark: the lights out and the
// hand flashlight on, down the first aisle. NearWall: the flashlight half a
// metre from the wall cooler, the brightest spot the game makes.
bool set_up_view(benchmark::State& state, StoreWindow& s, View view) {
    if (view == View::Basement) {
        // The basement's corridor by the flashlight, the player awake.
        if (!s.world.system<SceneManager>()->load("Basement")) {
            state.SkipWithError("the basement did not load");
            return false;
        }
        for (int i = 0; i < 120; ++i) {
            s.world.step(0.1f);
        }
        s.look_from("Spots/Corridor", "Spots/MetalDoorStand", 0);
        for (int i = 0; i < 4; ++i) {
            s.frame();
        }
        return true;
    }
    if (!s.world.system<SceneManager>()->load("BlankScene2")) {
        state.SkipWithError("the store did not load");
        return false;
    }
    s.frame();
    if (view != View::Lit && view != View::Start) {
        PlayerRaycast* hub = s.world.find_component<PlayerRaycast>();
        GameObject* flashlight = s.world.find_path("PlayerRig/Player/Camera/FlashlightPlayer");
        if (!hub || !flashlight) {
            state.SkipWithError("no PlayerRaycast or hand flashlight in the store");
            return false;
        }
        hub->PlacedTomatoCan = hub->PlacedBread = hub->PlacedPizza = hub->PlacedNoodles = true;
        // Past the lights-out, in long steps (each is a rendered frame).
        for (int i = 0; i < 40; ++i) {
            s.world.step(0.1f);
        }
        flashlight->set_active(true);
    }
    switch (view) {
        case View::Start:
        case View::Basement:
            break;
        case View::Lit:
            s.look_from("Spots/Entrance", "Coolers/WallCooler2", 0);
            break;
        case View::Dark:
            s.look_from("Spots/Tomatoes", "Coolers/WallCooler1", 5);
            break;
        case View::NearWall:
            s.look_from("Spots/Tomatoes", "Coolers/WallCooler1", 0);
            if (GameObject* player = s.world.find_path("PlayerRig/Player")) {
                GameObject* cooler = s.world.find_path("Coolers/WallCooler1");
                vec3 p = player->transform().position();
                vec3 c = cooler->transform().position();
                vec3 d = glm::normalize(vec3(c.x - p.x, 0, c.z - p.z));
                player->transform().set_position(vec3(c.x, p.y, c.z) - d * 1.0f);
            }
            break;
    }
    for (int i = 0; i < 4; ++i) {
        s.frame();
    }
    return true;
}

void write_shot(Renderer& renderer, const std::string& name) {
    if (const char* dir = std::getenv("ERRAND_BENCH_SCREENSHOTS")) {
        write_png(std::string(dir) + "/" + name + ".png", renderer.read_pixels());
    }
}

// Whole frames of the store (world step, render, wait for the GPU), shaded
// and, side by side in the same run, flat-coloured: the floor this machine
// can reach for the same view. ratio_to_flat is the gap to that floor.
void BM_StoreRenderFrame(benchmark::State& state, View view, int width, int height) {
    StoreWindow s;
    if (!s.open(state, width, height) || !set_up_view(state, s, view)) {
        return;
    }
    const std::string name = std::string(view == View::Start      ? "start"
                                         : view == View::Lit      ? "lit"
                                         : view == View::Dark     ? "dark"
                                         : view == View::NearWall ? "nearwall"
                                                                  : "basement") +
                             "_" + std::to_string(width) + "x" + std::to_string(height);
    write_shot(*s.renderer, name);
    s.renderer->set_shading(Renderer::Shading::Flat);
    s.frame();
    write_shot(*s.renderer, name + "_flat");
    s.renderer->set_shading(Renderer::Shading::Lit);
    s.frame();

    std::vector<double> lit, flat, lit_cpu, flat_cpu, lit_main, flat_main, unshadowed;
    // Room for every frame, so the lists allocate nothing while frames are counted.
    for (auto* v : {&lit, &flat, &lit_cpu, &flat_cpu, &lit_main, &flat_main, &unshadowed}) {
        v->reserve(100000);
    }
    size_t allocs = 0;
    size_t process_allocs = 0;
    int shadow_maps = 0;
    for (auto _ : state) {
        const size_t before = alloc_counter::count();
        const size_t process_before = alloc_counter::process_count().value_or(0);
        lit.push_back(s.frame());
        allocs += alloc_counter::count() - before;
        process_allocs += alloc_counter::process_count().value_or(0) - process_before;
        state.PauseTiming();
        shadow_maps = s.renderer->stats().shadow_maps;
        lit_cpu.push_back(s.cpu_ms);
        lit_main.push_back(s.main_ms);
        s.renderer->set_shading(Renderer::Shading::Flat);
        flat.push_back(s.frame());
        flat_cpu.push_back(s.cpu_ms);
        flat_main.push_back(s.main_ms);
        s.renderer->set_shading(Renderer::Shading::Lit);
        // The same frame with the "Shadows" row off: what the shadow maps cost.
        s.renderer->set_shadows(false);
        unshadowed.push_back(s.frame());
        s.renderer->set_shadows(true);
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double lit_ms = median(lit);
    const double flat_ms = median(flat);
    state.counters["median_ms"] = lit_ms;
    state.counters["flat_median_ms"] = flat_ms;
    state.counters["ratio_to_flat"] = lit_ms / flat_ms;
    state.counters["shadow_maps"] = shadow_maps;
    state.counters["shadow_share"] = (lit_ms - median(unshadowed)) / lit_ms;
    state.counters["cpu_ratio_to_flat"] = median(lit_cpu) / median(flat_cpu);
    // The frame's work over every thread: what a loaded machine stretches least.
    state.counters["cpu_ms"] = median(lit_cpu);
    // The main loop's own share (the rasteriser's threads are not in it).
    state.counters["main_thread_ms"] = median(lit_main);
    state.counters["flat_main_thread_ms"] = median(flat_main);
    state.counters["of_60fps_budget"] = lit_ms / kBudgetMs;
    state.counters["allocs_per_frame"] = double(allocs) / double(lit.size());
    // The driver's too (its threads included), by the preloaded counter.
    if (alloc_counter::process_count()) {
        state.counters["process_allocs_per_frame"] = double(process_allocs) / double(lit.size());
    }
    state.counters["draw_calls"] = s.renderer->stats().draw_calls;
    state.counters["lights"] = s.renderer->stats().lights;
    state.counters["shaded_lights"] = s.renderer->stats().shaded_lights;
}
BENCHMARK_CAPTURE(BM_StoreRenderFrame, Start1280x720, View::Start, 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StoreRenderFrame, Lit1280x720, View::Lit, 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StoreRenderFrame, Dark1280x720, View::Dark, 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StoreRenderFrame, NearWall1280x720, View::NearWall, 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StoreRenderFrame, Basement1280x720, View::Basement, 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StoreRenderFrame, Lit1920x1080, View::Lit, 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StoreRenderFrame, Dark1920x1080, View::Dark, 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StoreRenderFrame, NearWall1920x1080, View::NearWall, 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

}  // namespace
