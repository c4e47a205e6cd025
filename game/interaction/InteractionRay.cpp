#include "game/interaction/InteractionRay.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace interaction {

std::optional<RaycastHit> cast_ray(const Component& from, float distance) {
    auto* physics = from.world().system<PhysicsWorld>();
    if (!physics || distance <= 0) {
        return std::nullopt;
    }
    const Transform& t = from.transform();
    return physics->raycast(t.position(), t.forward(), distance);
}

GameObject* body_object(const RaycastHit& hit) {
    if (hit.transform) {
        return &hit.transform->game_object();
    }
    return hit.collider ? &hit.collider->game_object() : nullptr;
}

void move_holder(GameObject* holder, const Transform* target, float smooth_speed, float dt, const Transform* eye,
                 float clearance, const GameObject* carried) {
    if (!holder || !target) {
        return;
    }
    Transform& t = holder->transform();
    const float f = std::clamp(smooth_speed * dt, 0.0f, 1.0f);
    const vec3 from = t.position();
    vec3 to = from + (target->position() - from) * f;
    if (eye) {
        // Swept from the eye every frame, not from where the holder was: the lag
        // must not carry the item round a corner into a wall either.
        to = keep_near_side(holder->world().system<PhysicsWorld>(), eye->position(), to, clearance, carried);
    }
    t.set_position_and_rotation(to, target->rotation());
}

vec3 keep_near_side(PhysicsWorld* physics, vec3 eye, vec3 point, float clearance, const GameObject* carried) {
    const vec3 along = point - eye;
    const float length = glm::length(along);
    if (!physics || !(length > 1e-4f)) {
        return point;
    }
    const vec3 direction = along / length;
    // Only what stands fast is in the way: the carried item itself (its collider
    // may still be in the world on the frame it was picked) and loose things
    // the simulation moves are looked past.
    float from = 0;
    for (int tries = 0; tries < 4; ++tries) {
        const auto hit = physics->raycast(eye + direction * from, direction, length + clearance - from,
                                          Layers::default_ray_mask(), false);
        if (!hit) {
            return point;
        }
        const GameObject* body = body_object(*hit);
        const Rigidbody* loose = body ? body->get_component<Rigidbody>() : nullptr;
        const bool see_through = body == carried || (hit->collider && &hit->collider->game_object() == carried) ||
                                 (loose && !loose->is_kinematic);
        if (!see_through) {
            return eye + direction * std::clamp(from + hit->distance - clearance, 0.0f, length);
        }
        from += hit->distance + 1e-3f;
    }
    return point;
}

}  // namespace interaction
