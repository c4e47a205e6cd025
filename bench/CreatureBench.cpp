#include <cmath>

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/enemy/AIController.h"
#include "game/flow/PrefsKeys.h"
#include "support/AllocationCounter.h"

namespace {

// One headless frame of the main basement with the creature out. Chasing: the
// player stands in the north corridor in its sight, in safe mode so the chase
// never turns into a catch: every frame the sight test, the chase destination
// and the path check run, the heaviest the creature gets.
void BM_CreatureFrame(benchmark::State& state, bool chasing) {
    World world;
    EngineOptions options;
    options.content_dir = ERRAND_CONTENT_DIR;
    options.seed = 1;
    install_engine_systems(world, options);
    world.system<Preferences>()->set_int(prefs_keys::SafeMode.name, 1);
    if (!world.system<SceneManager>()->load("BASETEST")) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // Past the enemy loader's five seconds.
    for (int i = 0; i < 6 * 60; ++i) {
        world.step(1.0f / 60.0f);
    }
    AIController* creature = world.find_component<AIController>();
    GameObject* player = world.find_with_tag("Player");
    if (!creature || !player) {
        state.SkipWithError("no creature or no player");
        return;
    }
    if (chasing) {
        // The grace after its arrival keeps it from looking; this case wants the chase.
        creature->graceLeft = 0;
        // In front of it, looking back at it: along where it looks first, then
        // along the corridors round it, until one is in its sight.
        const vec3 ways[] = {vec3(0), vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 0, 1), vec3(0, 0, -1)};
        for (vec3 way : ways) {
            for (float along : {6.0f, 4.0f}) {
                const Transform& c = creature->transform();
                vec3 dir = way == vec3(0) ? c.forward() : way;
                player->transform().set_position(c.position() + dir * along - vec3(0, 0.5f, 0));
                player->transform().set_euler_angles({0, glm::degrees(std::atan2(-dir.x, -dir.z)), 0});
                // Turned to face the player for the look.
                creature->transform().set_euler_angles({0, glm::degrees(std::atan2(dir.x, dir.z)), 0});
                for (int i = 0; i < 30 && !creature->playerInSight; ++i) {
                    world.step(1.0f / 60.0f);
                }
                if (creature->playerInSight) {
                    break;
                }
            }
            if (creature->playerInSight) {
                break;
            }
        }
        if (!creature->playerInSight) {
            state.SkipWithError("the creature did not see the player");
            return;
        }
    }
    for (int i = 0; i < 60; ++i) {
        world.step(1.0f / 60.0f);
    }
    const size_t allocs_before = alloc_counter::count();
    for (auto _ : state) {
        world.step(1.0f / 60.0f);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(alloc_counter::count() - allocs_before), benchmark::Counter::kAvgIterations);
    state.counters["chasing"] = creature->playerInSight ? 1 : 0;
    // The frame's share of the 16.7 ms budget, in percent: seconds per frame times 6000.
    state.counters["budget_%"] =
        benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_CreatureFrame, Patrol, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CreatureFrame, Chasing, true)->Unit(benchmark::kMicrosecond);

}  // namespace
