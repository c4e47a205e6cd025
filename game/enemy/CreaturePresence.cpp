/*
 * Decides whether the eye would know where the creature is, cheapest test first: an inactive
 * creature is unknown, one nearer than kHearing is known even through walls, and only one between
 * there and kSight costs a raycast.
 */
#include "game/enemy/CreaturePresence.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace creature_presence {

namespace {
bool part_of(const GameObject* o, const GameObject* whole) {
    for (; o; o = o->parent()) {
        if (o == whole) {
            return true;
        }
    }
    return false;
}
}  // namespace

std::optional<vec3> known(World& world, const GameObject& creature, const GameObject& eye) {
    if (!creature.active_in_hierarchy()) {
        return std::nullopt;
    }
    const vec3 at = creature.transform().position();
    const vec3 from = eye.transform().position();
    const vec3 chest = at + vec3(0, 0.7f, 0);
    const float d = glm::length(chest - from);
    if (d < kHearing) {
        return at;
    }
    PhysicsWorld* physics = world.system<PhysicsWorld>();
    if (d > kSight || !physics) {
        return std::nullopt;
    }
    // d is at least kHearing here, so the division never meets zero. A ray that hits nothing
    // counts as sight, as does one stopped by the creature or a child object of it.
    auto hit = physics->raycast(from, (chest - from) / d, d - 0.2f, Layers::default_ray_mask(), false);
    if (!hit || (hit->collider && part_of(&hit->collider->game_object(), &creature))) {
        return at;
    }
    return std::nullopt;
}

}  // namespace creature_presence
