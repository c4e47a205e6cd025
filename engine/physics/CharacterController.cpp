#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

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

vec3 CharacterController::corner_slide(vec3 left, vec3 wanted, vec3 normal, vec3 contact, vec3 centre, float radius,
                                       const RayProbe& blocked) {
    const float wanted_length = glm::length(wanted);
    // A slide that keeps half of the move or more is a wall met at an angle.
    if (wanted_length < 1e-6f || glm::length(left) >= 0.5f * wanted_length || std::abs(normal.y) > 0.5f) {
        return left;
    }
    const vec3 across = glm::normalize(glm::cross(vec3(0, 1, 0), normal));  // along the wall, to the right
    // Two short rays toward the wall, from either side of the capsule's middle:
    // a flat wall blocks both, an edge or a corner leaves one side open.
    // Each side is tried at the contact's height and a little below it, so a
    // seam between two lids is not taken for an open side.
    const vec3 from(centre.x, std::clamp(contact.y, centre.y - radius, centre.y + radius), centre.z);
    const float reach = radius + 0.15f;
    auto open = [&](float side) {
        const vec3 at = from + across * (side * radius * 0.7f);
        return !blocked(at, -normal, reach) && !blocked(at - vec3(0, 0.1f, 0), -normal, reach);
    };
    // The plain slide's side, when it has one, is kept: turning back against
    // it would swing to and fro at a corner.
    const float along = glm::dot(left, across);
    float side = std::abs(along) > 0.02f * wanted_length ? (along > 0 ? 1.0f : -1.0f) : 0.0f;
    if (side != 0.0f) {
        if (!open(side)) {
            return left;
        }
    } else if (open(1.0f)) {
        side = 1.0f;  // open on the right, or on both sides: the right
    } else if (open(-1.0f)) {
        side = -1.0f;
    } else {
        return left;  // a flat wall head-on stops the walk
    }
    // Round the corner at a good part of the walking speed, so it does not catch.
    return across * side * (0.7f * wanted_length);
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
