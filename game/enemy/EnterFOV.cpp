/*
 * Casts a ray from each origin that is set, every frame, and logs those whose hit resolves to an
 * "Employee" object. Nothing is remembered between rays or frames, so an object met by three rays
 * gives three log lines a frame.
 */
#include "game/enemy/EnterFOV.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DebugLines.h"
#include "game/enemy/ViewCheck.h"
#include "game/interaction/InteractionRay.h"

ERRAND_REGISTER_COMPONENT(EnterFOV)

void EnterFOV::on_frame() {
    const std::array<GameObject*, 6> origins{A1.get(), A2.get(), A3.get(), A4.get(), A5.get(), A6.get()};
    // Drawn ahead of the physics check, so the lines show even without a PhysicsWorld, and at full
    // Distance whatever the rays hit.
    if (DebugLines* lines = view_check::drawing(*this)) {
        for (GameObject* origin : origins) {
            if (origin) {
                const Transform& t = origin->transform();
                lines->line(t.position(), t.position() + t.forward() * Distance, Color{0.3f, 1, 0.4f, 1});
            }
        }
    }
    auto* physics = world().system<PhysicsWorld>();
    if (!physics) {
        return;
    }
    for (GameObject* origin : origins) {
        if (!origin) {
            continue;
        }
        const Transform& t = origin->transform();
        const auto hit = physics->raycast(t.position(), t.forward(), Distance);
        const GameObject* object = hit ? interaction::body_object(*hit) : nullptr;
        if (object && object->compare_tag("Employee")) {
            Log::debug("DETECTED E");
        }
    }
}
