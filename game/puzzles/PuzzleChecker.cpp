#include "game/puzzles/PuzzleChecker.h"

#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/interaction/CallByName.h"
#include "game/interaction/Labels.h"
#include "game/puzzles/CheckCurrentCode.h"

ERRAND_REGISTER_COMPONENT(PuzzleChecker)

using interaction::set_active;

namespace {

constexpr float kAlarmDelay = 3.0f;

// Starting a state restarts it, so a gate told to open every frame would never
// leave its first pose: a gate already opening is left to go on.
void keep_playing(Animator* animator, std::string_view state) {
    if (animator && animator->current_state() != state) {
        animator->play(std::string(state));
    }
}

}  // namespace

void PuzzleChecker::PlayDelayedOpenSound() {
    set_active(VaultAlarmSFX.get(), true);
}

void PuzzleChecker::on_start() {
    expect_wires(*this, basementray.get(),
                 {Wire::BasementFinishedVaultKeyPuzzle, Wire::BasementOpeningVault, Wire::BasementPulledLever,
                  Wire::BasementPulledValve});
}

void PuzzleChecker::on_frame() {
    if (!basementray) {
        return;
    }
    using interaction::read_flag;
    const Component* ray = basementray.get();
    if (checkcode && checkcode->CodePuzzleHasBeenCompleted && read_flag(ray, Wire::BasementFinishedVaultKeyPuzzle)) {
        vault_state_.debug("Vault READY");
        VaultReadyToOpen = true;
    } else {
        vault_state_.debug("Vault LOCKED");
    }

    if (read_flag(ray, Wire::BasementOpeningVault)) {
        opening_.debug("Vault OPENING");
        set_active(RotatingLights.get(), true);
        set_active(DefaultLight.get(), false);
        set_active(RedCLight.get(), true);
        set_active(VaultOpenSFX.get(), true);
        set_active(RealAlarm.get(), true);
        // One call waiting at a time: a call per frame would pile up while the
        // game is paused, and the later ones change nothing.
        if (!is_call_pending("PlayDelayedOpenSound")) {
            call_later("PlayDelayedOpenSound", kAlarmDelay);
        }
    } else {
        opening_.forget();
    }

    if (read_flag(ray, Wire::BasementPulledLever) && read_flag(ray, Wire::BasementPulledValve)) {
        keep_playing(LeftGateInside.get(), "LeftGateOpen");
        keep_playing(RightGateInside.get(), "RightGateOpen");
        set_active(GateOpenInsideSFX.get(), true);
    }
}
