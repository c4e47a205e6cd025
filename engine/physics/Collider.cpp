/*
 * Ties a collider's active state to PhysicsWorld: activation registers it and deactivation removes
 * it, and a world without that system is left alone.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

Rigidbody* Collider::attached_rigidbody() const {
    Rigidbody* rb = game_object().get_component_in_parent<Rigidbody>();
    // An inactive nearest body gives null, with no second search further up.
    return rb && rb->is_active() ? rb : nullptr;
}

std::pair<vec3, vec3> Collider::bounds() const {
    return PhysicsWorld::collider_bounds(*this);
}

void Collider::on_activate() {
    if (auto* physics = world().system<PhysicsWorld>()) {
        physics->add_collider(*this);
    }
}

void Collider::on_deactivate() {
    if (auto* physics = world().system<PhysicsWorld>()) {
        physics->remove_collider(*this);
    }
}
