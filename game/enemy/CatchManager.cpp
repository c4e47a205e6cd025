/*
 * Runs a catch from the moment catching() turns true until play resumes. begin_catch runs once,
 * stops both sides and starts a timed chain: ResetEnemyObj after 2 seconds, then EnabeleEnemyObj
 * half a second later, about 2.5 seconds in all. Meanwhile on_frame, on_after_frame and
 * on_physics_step keep putting the player back at the start, so movement made elsewhere in the
 * frame is undone. EnabeleEnemyObj gives back the controls and clears PlayerHasbeenCaught.
 */
#include "game/enemy/CatchManager.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Image.h"
#include "game/interaction/CallByName.h"
#include "game/interaction/Joystick.h"
#include "game/interaction/Labels.h"
#include "game/player/CameraController.h"

ERRAND_REGISTER_COMPONENT(CatchManager)

namespace {

// The speeds after a catch are fixed, whatever the scene had before.
constexpr float kPlayerSpeedAfterCatch = 3.7f;
constexpr float kEnemySpeedAfterCatch = 3.8f;
constexpr float kEnemyTurnAfterCatch = 120.0f;

void set_agent_speed(AIController* controller, float speed, float turning) {
    if (controller && controller->agent) {
        controller->agent->speed = speed;
        controller->agent->angular_speed = turning;
    }
}

}  // namespace

void CatchManager::on_start() {
    expect_wires(*this, basecast.get(), {Wire::BasementEquipedAnyItem, Wire::BasementDrop});
    if (JstickImage) {
        originalScale = JstickImage->transform().local_scale();
    }
    if (PlayerObj) {
        // Taken from the player itself, since a reset uses only the position of PlayerOriginalPos.
        player_start_rotation_ = PlayerObj->transform().rotation();
    }
}

void CatchManager::drop_carried() {
    if (interaction::read_flag(basecast.get(), Wire::BasementEquipedAnyItem)) {
        interaction::call(basecast.get(), Wire::BasementDrop);
    }
}

void CatchManager::move_player_to_start() {
    if (PlayerObj && PlayerOriginalPos) {
        PlayerObj->transform().set_position_and_rotation(PlayerOriginalPos->position(), player_start_rotation_);
        // The view level again, as on arrival.
        if (auto* look = PlayerObj->get_component<CameraController>()) {
            // The stored pitch and the camera's own rotation are cleared together, so the two
            // agree; the quaternion 1, 0, 0, 0 means no rotation.
            look->cameraPitch = 0;
            if (look->cameraTransform) {
                look->cameraTransform->set_local_rotation(quat(1, 0, 0, 0));
            }
        }
    }
}

void CatchManager::ExtraReset() {
    // The drop comes first, so the item falls where the player was caught.
    drop_carried();
    move_player_to_start();
    Log::debug("Resetting Pos Pla");
}

void CatchManager::begin_catch() {
    // Cleared by on_frame once catching() is false, so a catch starts one timer chain and not one
    // per frame.
    resetFunctionsCalled = true;
    drop_carried();
    move_player_to_start();
    interaction::hide_joystick(JstickImage.get(), JstickInnerImage.get());
    if (playercontroll) {
        playercontroll->speed = 0;
    }
    interaction::set_active(PauseButton.get(), false);
    interaction::set_active(InteractionUI.get(), false);
    set_agent_speed(aicontroll.get(), 0, 0);
    // The method is named by a string, so renaming it means changing this too.
    call_later("ResetEnemyObj", 2.0f);
}

void CatchManager::on_frame() {
    if (catching()) {
        if (!resetFunctionsCalled) {
            begin_catch();
        }
        ExtraReset();
    } else {
        resetFunctionsCalled = false;
    }
    // Every frame, so a scene may start with the cover shown.
    interaction::set_active(BlackScreen.get(), BlackScreenActive);
}

void CatchManager::hold() {
    if (catching()) {
        ExtraReset();
        drop_carried();
    }
}

void CatchManager::on_after_frame() {
    hold();
}

void CatchManager::on_physics_step() {
    hold();
}

void CatchManager::ResetEnemyObj() {
    move_player_to_start();
    BlackScreenActive = true;
    // Taken out of play before it is moved, and brought back only by EnabeleEnemyObj.
    interaction::set_active(EnemyObj.get(), false);
    set_agent_speed(aicontroll.get(), kEnemySpeedAfterCatch, kEnemyTurnAfterCatch);
    if (EnemyObj && EnemyOriginalPos) {
        EnemyObj->transform().set_position(EnemyOriginalPos->position());
    }
    call_later("EnabeleEnemyObj", 0.5f);
}

void CatchManager::EnabeleEnemyObj() {
    // The cover itself goes at the next on_frame, which passes this flag to BlackScreen.
    BlackScreenActive = false;
    interaction::show_joystick(JstickImage.get(), JstickInnerImage.get(), originalScale);
    if (playercontroll) {
        playercontroll->speed = kPlayerSpeedAfterCatch;
    }
    interaction::set_active(PauseButton.get(), true);
    interaction::set_active(InteractionUI.get(), true);
    for (GameObject* object :
         {EnemyCaughtCam.get(), EnemyCaughtBoomSFX.get(), EnemyCaughtHeartBeatSFX.get(), EnemyCaughtScreamSFX.get()}) {
        interaction::set_active(object, false);
    }
    interaction::set_active(EnemyObj.get(), true);
    // Left to the end, when the player's speed, the controls and the enemy are already back.
    if (aicontroll) {
        aicontroll->PlayerHasbeenCaught = false;
    }
}
