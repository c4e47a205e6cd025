/*
 * Moves the CharacterController on its object by the stick's direction plus a fall speed kept
 * between frames; without a stick it only falls.
 */
#include "support/StickWalker.h"

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Joystick.h"

void StickWalker::on_frame() {
    auto* body = get_component<CharacterController>();
    Joystick* stick = world().find_component<Joystick>();
    if (!body) {
        return;
    }
    float dt = time().delta;
    vec2 axes = stick ? stick->direction() : vec2(0.0f);
    vec3 move = (transform().forward() * axes.y + transform().right() * axes.x) * speed;
    // With gravity 20 and dt 0.1 this goes 0, 2, 4 until grounded.
    fall_ = body->is_grounded() ? 0.0f : fall_ + gravity * dt;
    body->move((move - vec3(0, fall_, 0)) * dt);
}

ERRAND_REGISTER_LOCAL_COMPONENT(StickWalker)
