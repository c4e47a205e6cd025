/*
 * Turns joystick and jump input into a velocity and moves the character body by it every frame.
 * The velocity lives in moveDirection between frames, and gravity is taken off it just before each
 * move. Without a body nothing runs.
 */
#include "game/player/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Joystick.h"
#include "game/GameActions.h"

void PlayerController::on_start() {
    if (!characterController) {
        characterController.reset(get_component<CharacterController>());
    }
}

void PlayerController::on_frame() {
    CharacterController* body = characterController.get();
    if (!body) {
        return;
    }
    const float dt = time().delta;
    // Steering only happens on the ground: in the air the last grounded
    // velocity carries on and gravity keeps adding up.
    if (body->is_grounded()) {
        float v = 0;
        float h = 0;
        if (canMove && Jstick) {
            v = speed * Jstick->vertical;
            h = speed * Jstick->horizontal;
        }
        // Replaces the whole vector, so fall speed gathered in the air is dropped, and with
        // canMove off the player stops.
        moveDirection = transform().forward() * v + transform().right() * h;
        const Input* input = world().system<Input>();
        if (canMove && input && input->get_button(game_action::kJump)) {
            moveDirection.y = jumpSpeed;
        }
    }
    // Scaled by dt here and again in the move, so gravity accelerates: 20 over 0.02 s takes off
    // 0.4.
    moveDirection.y -= gravity * dt;
    body->move(moveDirection * dt);
}

void PlayerController::on_trigger_enter(Collider& other) {
    if (other.game_object().compare_tag("Door")) {
        Log::debug("Trigger is working");
    }
}

ERRAND_REGISTER_COMPONENT(PlayerController)
