#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneManager.h"
#include "game/enemy/AIController.h"
#include "game/flow/PrefsKeys.h"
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
// Chase: the creature running at the player, who looks back at it (set up apart).
const BasementView kChase{"BASETEST", "", "", 0};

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

// The chase: the player in the creature's sight eight metres ahead of it,
// looking back at it, in safe mode so the run never ends in a catch. Where it
// stands when the chase starts is kept, to send it back there.
struct Chase {
    AIController* creature = nullptr;
    GameObject* player = nullptr;
    vec3 start{0};
};

bool set_up_chase(benchmark::State& state, BenchWindow& s, Chase& chase) {
    s.world.system<Preferences>()->set_int(prefs_keys::SafeMode.name, 1);
    if (!s.world.system<SceneManager>()->load("BASETEST")) {
        state.SkipWithError("the basement did not load");
        return false;
    }
    // Past the enemy loader's five seconds, in long steps.
    for (int i = 0; i < 60; ++i) {
        s.world.step(0.1f);
    }
    chase.creature = s.world.find_component<AIController>();
    chase.player = s.world.find_path("PlayerRig/Player");
    if (!chase.creature || !chase.player) {
        state.SkipWithError("no creature or no player");
        return false;
    }
    chase.creature->graceLeft = 0;
    // Along where it looks first, then along the corridors round it, until it sees the player.
    const Transform& c = chase.creature->transform();
    const vec3 ways[] = {c.forward(), vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 0, 1), vec3(0, 0, -1)};
    chase.start = c.position();
    for (vec3 way : ways) {
        const vec3 dir = glm::normalize(vec3(way.x, 0, way.z));
        chase.player->transform().set_position(chase.start + dir * 8.0f - vec3(0, 0.5f, 0));
        chase.player->transform().set_euler_angles({0, glm::degrees(std::atan2(-dir.x, -dir.z)), 0});
        chase.creature->transform().set_euler_angles({0, glm::degrees(std::atan2(dir.x, dir.z)), 0});
        for (int i = 0; i < 30 && !chase.creature->playerInSight; ++i) {
            s.frame();
        }
        if (chase.creature->playerInSight) {
            return true;
        }
    }
    state.SkipWithError("the creature did not see the player");
    return false;
}

// Sends the creature back to where the chase began once it has run most of
// the way, so that every frame timed shows it running in view.
void keep_chasing(Chase& chase) {
    const vec3 at = chase.creature->transform().position();
    if (glm::distance(at, chase.player->transform().position()) > 3.5f) {
        return;
    }
    if (NavMeshAgent* agent = chase.creature->get_component<NavMeshAgent>()) {
        agent->warp(chase.start);
    } else {
        chase.creature->transform().set_position(chase.start);
    }
}

// Whole frames (step, render, wait for the GPU) of one view, as the store's
// render benchmark times them: shaded and, side by side in the same run,
// flat-coloured, the floor this machine can reach for the same view.
void BM_BasementRenderFrame(benchmark::State& state, BasementView view, const char* name, int width, int height) {
    BenchWindow s;
    Chase chase;
    const bool chasing = std::string(name) == "basetest_chase";
    if (!s.open(state, width, height) || !(chasing ? set_up_chase(state, s, chase) : set_up(state, s, view))) {
        return;
    }
    const std::string shot = std::string(name) + (width == 1280 ? "" : "_" + std::to_string(width));
    if (const char* dir = std::getenv("ERRAND_BENCH_SCREENSHOTS")) {
        write_png(std::string(dir) + "/" + shot + ".png", s.renderer->read_pixels());
    }
    std::vector<double> frames, cpu_ms, main_ms, flat;
    for (auto* v : {&frames, &cpu_ms, &main_ms, &flat}) {
        v->reserve(100000);
    }
    int in_sight = 0;
    for (auto _ : state) {
        frames.push_back(s.frame());
        state.PauseTiming();
        cpu_ms.push_back(s.cpu_ms);
        main_ms.push_back(s.main_ms);
        s.renderer->set_shading(Renderer::Shading::Flat);
        flat.push_back(s.frame());
        s.renderer->set_shading(Renderer::Shading::Lit);
        if (chasing) {
            in_sight += chase.creature->playerInSight ? 1 : 0;
            keep_chasing(chase);
        }
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["median_ms"] = median(frames);
    state.counters["flat_median_ms"] = median(flat);
    state.counters["ratio_to_flat"] = median(frames) / median(flat);
    // The frame's work over every thread (the rasteriser's too): what a loaded
    // machine stretches least.
    state.counters["cpu_ms"] = median(cpu_ms);
    state.counters["main_thread_ms"] = median(main_ms);
    state.counters["of_60fps_budget"] = median(frames) / kBudgetMs;
    state.counters["draw_calls"] = s.renderer->stats().draw_calls;
    if (chasing) {
        // The share of the frames timed in which the creature was chasing.
        state.counters["chasing"] = double(in_sight) / double(frames.size());
    }
}
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Cell1280x720, kCell, "basement_cell", 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Corridor1280x720, kCorridor, "basement_corridor", 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Hall1280x720, kHall, "basement_hall", 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestLoop1280x720, kLoop, "basetest_loop", 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestLibrary1280x720, kLibrary, "basetest_library", 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestVault1280x720, kVault, "basetest_vault", 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestChase1280x720, kChase, "basetest_chase", 1280, 720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Cell1920x1080, kCell, "basement_cell", 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Corridor1920x1080, kCorridor, "basement_corridor", 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, Hall1920x1080, kHall, "basement_hall", 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestLoop1920x1080, kLoop, "basetest_loop", 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestLibrary1920x1080, kLibrary, "basetest_library", 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestVault1920x1080, kVault, "basetest_vault", 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BasementRenderFrame, BasetestChase1920x1080, kChase, "basetest_chase", 1920, 1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

}  // namespace
