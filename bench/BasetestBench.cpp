#include <benchmark/benchmark.h>

#include "game/basement/PlayerRaycastBasementMain.h"
#include "game/puzzles/CheckCurrentCode.h"
#include "support/SceneFrame.h"

namespace {

// One headless frame of the main basement. Calm: the level as it starts, past
// the items' first second, the code note in view (its text is built every
// frame). Alarm: the vault open and the inner gates opening, with the alarm
// lights turning, the vault logic's lines and its delayed call every frame.
void BM_BasetestFrame(benchmark::State& state, bool alarm) {
    World world;
    if (!scene_frame::load(state, world, "BASETEST")) {
        return;
    }
    world.random().seed(1);
    scene_frame::step(world, 1);
    auto* hub = world.find_component<PlayerRaycastBasementMain>();
    GameObject* player = world.find_path("PlayerRig/Player");
    GameObject* note = world.find_path("Items/CodeNote");
    if (!hub || !player || !note) {
        state.SkipWithError("the level lacks its hub, player or code note");
        return;
    }
    // Past the pinning, then the note put in front of the player's eyes.
    scene_frame::step(world, 90);
    const Transform& eye = hub->transform();
    note->transform().set_position(eye.position() + eye.forward() * 1.2f);
    if (alarm) {
        world.find_component<CheckCurrentCode>()->CodePuzzleHasBeenCompleted = true;
        hub->FinishedVaultKeyPuzzle = hub->OpeningVault = true;
        hub->PulledLever = hub->PulledValve = true;
    }
    // Past the alarm's first delayed call, so the frame is in steady state.
    scene_frame::step(world, 240);
    scene_frame::time_frames(state, world);
}

BENCHMARK_CAPTURE(BM_BasetestFrame, Calm, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BasetestFrame, Alarm, true)->Unit(benchmark::kMicrosecond);

}  // namespace
