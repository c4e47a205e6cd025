/*
 * Forwards a body's activation, deactivation, waking and sleep query to the world's PhysicsWorld
 * system. In a world without that system the calls do nothing and is_sleeping returns false.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

void Rigidbody::wake_up() {
    if (auto* physics = world().system<PhysicsWorld>()) {
        physics->wake_body(*this);
    }
}

bool Rigidbody::is_sleeping() const {
    auto* physics = world().system<PhysicsWorld>();
    return physics && physics->is_body_sleeping(*this);
}

void Rigidbody::on_activate() {
    if (auto* physics = world().system<PhysicsWorld>()) {
        physics->add_body(*this);
    }
}

void Rigidbody::on_deactivate() {
    if (auto* physics = world().system<PhysicsWorld>()) {
        physics->remove_body(*this);
    }
}

ERRAND_REGISTER_COMPONENT(Rigidbody)
