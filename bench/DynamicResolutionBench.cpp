#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/enemy/AIController.h"
#include "game/flow/PrefsKeys.h"
#include "game/player/CameraController.h"
#include "game/store/PlayerRaycast.h"
#include "support/BenchWindow.h"

// Each standard 3D view twice in one run: whole frames at the window's full
// size, then under the automatic scale once it has settled, with the scale it
// settled on. Run on two cores (LP_NUM_THREADS=2, taskset -c 0,1) for the
// figures of a slow machine.
namespace {

enum class View { StoreLit, StoreDark, StoreNearWall, BasementIntro, BasetestCalm, BasetestChase };

bool set_up_store(benchmark::State& state, BenchWindow& s, View view) {
    if (!s.world.system<SceneManager>()->load("BlankScene2")) {
        state.SkipWithError("the store did not load");
        return false;
    }
    s.frame();
    if (view == View::StoreLit) {
        look_from(s.world, "Spots/Entrance", "Coolers/WallCooler2", 0);
        return true;
    }
    PlayerRaycast* hub = s.world.find_component<PlayerRaycast>();
    GameObject* flashlight = s.world.find_path("PlayerRig/Player/Camera/FlashlightPlayer");
    if (!hub || !flashlight) {
        state.SkipWithError("no PlayerRaycast or hand flashlight in the store");
        return false;
    }
    // Past the lights-out, with the hand flashlight on.
    hub->PlacedTomatoCan = hub->PlacedBread = hub->PlacedPizza = hub->PlacedNoodles = true;
    for (int i = 0; i < 40; ++i) {
        s.world.step(0.1f);
    }
    flashlight->set_active(true);
    look_from(s.world, "Spots/Tomatoes", "Coolers/WallCooler1", view == View::StoreDark ? 5.0f : 0.0f);
    if (view == View::StoreNearWall) {
        GameObject* player = s.world.find_path("PlayerRig/Player");
        GameObject* cooler = s.world.find_path("Coolers/WallCooler1");
        if (player && cooler) {
            vec3 p = player->transform().position();
            vec3 c = cooler->transform().position();
            vec3 d = glm::normalize(vec3(c.x - p.x, 0, c.z - p.z));
            player->transform().set_position(vec3(c.x, p.y, c.z) - d * 1.0f);
        }
    }
    return true;
}

// The creature in the player's sight (safe mode: the chase never ends in a
// catch), the player facing it from along its corridor.
bool start_chase(benchmark::State& state, BenchWindow& s) {
    AIController* creature = s.world.find_component<AIController>();
    GameObject* player = s.world.find_with_tag("Player");
    if (!creature || !player) {
        state.SkipWithError("no creature or no player");
        return false;
    }
    creature->graceLeft = 0;
    const vec3 ways[] = {vec3(0), vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 0, 1), vec3(0, 0, -1)};
    for (vec3 way : ways) {
        for (float along : {6.0f, 4.0f}) {
            const Transform& c = creature->transform();
            vec3 dir = way == vec3(0) ? c.forward() : way;
            player->transform().set_position(c.position() + dir * along - vec3(0, 0.5f, 0));
            player->transform().set_euler_angles({0, glm::degrees(std::atan2(-dir.x, -dir.z)), 0});
            creature->transform().set_euler_angles({0, glm::degrees(std::atan2(dir.x, dir.z)), 0});
            for (int i = 0; i < 30 && !creature->playerInSight; ++i) {
                s.frame();
            }
            if (creature->playerInSight) {
                return true;
            }
        }
    }
    state.SkipWithError("the creature did not see the player");
    return false;
}

bool set_up(benchmark::State& state, BenchWindow& s, View view) {
    s.world.system<Preferences>()->set_int(prefs_keys::SafeMode.name, 1);
    bool ok = true;
    switch (view) {
        case View::StoreLit:
        case View::StoreDark:
        case View::StoreNearWall:
            ok = set_up_store(state, s, view);
            break;
        case View::BasementIntro:
            ok = s.world.system<SceneManager>()->load("Basement");
            // Past the wake-up (its own camera), in long steps.
            for (int i = 0; ok && i < 80; ++i) {
                s.world.step(0.1f);
            }
            look_from(s.world, "Spots/NewspaperStand", "MetalDoor", 0);
            break;
        case View::BasetestCalm:
        case View::BasetestChase:
            ok = s.world.system<SceneManager>()->load("BASETEST");
            // Past the enemy loader's five seconds.
            for (int i = 0; ok && i < 60; ++i) {
                s.world.step(0.1f);
            }
            if (ok && view == View::BasetestCalm) {
                look_from(s.world, "Stands/CorridorSouth", "Stands/CorridorWest", 0);
            } else if (ok) {
                ok = start_chase(state, s);
                if (!ok) {
                    return false;
                }
            }
            break;
    }
    if (!ok) {
        state.SkipWithError("the view's scene did not load");
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        s.frame();
    }
    return true;
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_DynamicResolution(benchmark::State& state, View view) {
    BenchWindow s;
    // The scene's own settings (the player's camera carries them) decide the scale.
    s.fixed_scale = false;
    if (!s.open(state, 1280, 720) || !set_up(state, s, view)) {
        return;
    }
    Renderer& r = *s.renderer;
    // Side by side: the whole window's size first.
    r.set_render_scale(1);
    std::vector<double> full, full_cpu, at_auto, auto_cpu;
    full.reserve(200);
    full_cpu.reserve(200);
    at_auto.reserve(100000);
    auto_cpu.reserve(100000);
    for (int i = 0; i < 3; ++i) {
        s.frame();
    }
    for (int i = 0; i < 60; ++i) {
        full.push_back(s.frame());
        full_cpu.push_back(s.cpu_ms);
    }
    // Then automatic, from the whole size, given time to settle.
    r.set_auto_render_scale();
    for (int i = 0; i < 240; ++i) {
        s.frame();
    }
    std::map<float, int> scales;
    int changes = 0;
    float last = r.render_scale();
    for (auto _ : state) {
        at_auto.push_back(s.frame());
        auto_cpu.push_back(s.cpu_ms);
        const float scale = r.stats().render_scale;
        scales[scale] += 1;
        changes += scale != last;
        last = scale;
    }
    const auto most = std::ranges::max_element(scales, {}, [](const auto& kv) { return kv.second; });
    state.counters["ms_at_100"] = median(full);
    state.counters["auto_scale"] = most == scales.end() ? 0 : most->first;
    state.counters["ms_at_auto"] = median(at_auto);
    state.counters["fps_at_auto"] = 1000.0 / std::max(median(at_auto), 1e-3);
    // CPU time of a frame over every thread (the rasteriser's too): what a
    // shared machine's other load stretches least.
    state.counters["cpu_ms_at_100"] = median(full_cpu);
    state.counters["cpu_ms_at_auto"] = median(auto_cpu);
    // Scale changes while measured: a settled controller makes none.
    state.counters["scale_changes"] = changes;
}

#define ERRAND_DYNRES_VIEW(name, view) \
    BENCHMARK_CAPTURE(BM_DynamicResolution, name, view)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()
ERRAND_DYNRES_VIEW(StoreLit, View::StoreLit);
ERRAND_DYNRES_VIEW(StoreDark, View::StoreDark);
ERRAND_DYNRES_VIEW(StoreNearWall, View::StoreNearWall);
ERRAND_DYNRES_VIEW(BasementIntro, View::BasementIntro);
ERRAND_DYNRES_VIEW(BasetestCalm, View::BasetestCalm);
ERRAND_DYNRES_VIEW(BasetestChase, View::BasetestChase);

}  // namespace
