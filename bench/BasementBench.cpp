#include <benchmark/benchmark.h>

#include "game/basement/CellDoorBreak.h"
#include "game/basement/RaycastBasementIntro.h"
#include "support/SceneFrame.h"

namespace {

// One headless frame of the basement intro once the player has woken up: the
// hub's holding scan and ray, the footsteps, the ambience, the lights. Broken:
// the cell door has given way, so every frame it logs and drives itself open,
// the heaviest steady frame the scene has.
void BM_BasementFrame(benchmark::State& state, bool broken) {
    World world;
    if (!scene_frame::load(state, world, "Basement")) {
        return;
    }
    // Past the wake-up clip, so the player and its controls are on.
    scene_frame::step(world, 360);
    if (!world.find_component<RaycastBasementIntro>()) {
        state.SkipWithError("the player did not wake up");
        return;
    }
    if (broken) {
        CellDoorBreak* door = world.find_component<CellDoorBreak>();
        if (!door) {
            state.SkipWithError("no CellDoorBreak in the basement");
            return;
        }
        door->CellDoorHealth = 0;
    }
    scene_frame::step(world, 180);
    scene_frame::time_frames(state, world);
}

BENCHMARK_CAPTURE(BM_BasementFrame, Cell, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BasementFrame, DoorBroken, true)->Unit(benchmark::kMicrosecond);

}  // namespace
