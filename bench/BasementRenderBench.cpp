#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneManager.h"
#include "game/player/CameraController.h"
#include "support/BenchWindow.h"

namespace {

constexpr double kBudgetMs = BenchWindow::kBudgetMs;

// A standard view of a basement: the player stood on a spot, looking at an object.
struct BasementView {
    const char* scene;
    const char* spot;
    const char* target;
    float pitch;
};

// Cell: woken up, facing the cell's door and the corridor through its bars.
// Corridor: by the newspaper, down the damp corridor to the metal door.
// Hall: in the elevator hall, the boiler and the elevator's doors.
// Loop: the main basement's corridor from its south-west corner.
// Library: from the west corridor into the library's shelves.
// Vault: the vault room, the code lock and the vault door.
const BasementView kCell{"Basement", "Spots/Start", "CellDoor", 5};
const BasementView kCorridor{"Basement", "Spots/NewspaperStand", "MetalDoor", 0};
const BasementView kHall{"Basement", "Spots/Hall", "Elevator", 0};
const BasementView kLoop{"BASETEST", "Stands/CorridorSouth", "Stands/CorridorWest", 0};
const BasementView kLibrary{"BASETEST", "Stands/LibraryTableStand", "ItemSpots/LibraryShelf", 0};
const BasementView kVault{"BASETEST", "Stands/VaultRoomEntrance", "VaultDoor", 0};

bool set_up(benchmark::State& state, BenchWindow& s, const BasementView& view) {
    if (!s.world.system<SceneManager>()->load(view.scene)) {
        state.SkipWithError("the basement did not load");
        return false;
    }
    // Past the intro's wake-up (its own camera), in long steps.
    for (int i = 0; i < 80; ++i) {
        s.world.step(0.1f);
    }
    GameObject* player = s.world.find_path("PlayerRig/Player");
    GameObject* from = s.world.find_path(view.spot);
    GameObject* to = s.world.find_path(view.target);
    if (!player || !from || !to || !player->active_self()) {
        state.SkipWithError("the view's player, spot or target is missing");
        return false;
    }
    vec3 p = from->transform().position();
    vec3 d = to->transform().position() - p;
    player->transform().set_position(p);
    player->transform().set_euler_angles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
    if (auto* look = player->get_component<CameraController>()) {
        look->cameraPitch = view.pitch;
    }
    for (int i = 0; i < 4; ++i) {
        s.frame();
    }
    return true;
}

// Whole frames (step, render, wait for the GPU) of one view, as the store's
// render benchmark times them.
void BM_BasementRenderFrame(benchmark::State& state, BasementView view, const char* name) {
    BenchWindow s;
    if (!s.open(state, 1280, 720) || !set_up(state, s, view)) {
        return;
    }
    if (const char* dir = std::getenv("ERRAND_BENCH_SCREENSHOTS")) {
        write_png(std::string(dir) + "/" + name + ".png", s.renderer->read_pixels());
    }
    std::vector<double> frames, cpu_ms, main_ms;
    for (auto* v : {&frames, &cpu_ms, &main_ms}) {
        v->reserve(100000);
    }
    for (auto _ : state) {
        frames.push_back(s.frame());
        cpu_ms.push_back(s.cpu_ms);
        main_ms.push_back(s.main_ms);
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["median_ms"] = median(frames);
    // The frame's work over every thread (the rasteriser's too): what a loaded
    // machine stretches least.
    state.counters["cpu_ms"] = median(cpu_ms);
    state.counters["main_thread_ms"] = median(main_ms);
    state.counters["of_60fps_budget"] = median(frames) / kBudgetMs;
    state.counters["draw_calls"] = s.renderer->stats().draw_calls;
}
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Cell1280x720, kCell, "basement_cell")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Corridor1280x720, kCorridor, "basement_corridor")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Hall1280x720, kHall, "basement_hall")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestLoop1280x720, kLoop, "basetest_loop")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestLibrary1280x720, kLibrary, "basetest_library")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestVault1280x720, kVault, "basetest_vault")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

}  // namespace
