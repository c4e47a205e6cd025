#include "engine/physics/CharacterController.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

int CharacterController::move(vec3 displacement) {
    if (auto* physics = world().system<PhysicsWorld>(); physics && is_active()) {
        return physics->move_character(*this, displacement);
    }
    // Without a physics world (or switched off) the move is a plain translation.
    transform().set_position(transform().position() + displacement);
    float dt = time().delta;
    set_move_result(false, kCollidedNone, dt > 0 ? displacement / dt : vec3(0.0f));
    return kCollidedNone;
}

ColliderShape CharacterController::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.axis = 1;
    return s;
}

ERRAND_REGISTER_COMPONENT(CharacterController)
