/*
 * Looks for a collider's object in a view cone every frame, then draws the cone if debug drawing
 * is on. A sphere overlap gathers candidates into found_, and the angle and distance test picks
 * the first that passes.
 */
#include "game/enemy/Viewcone.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemy/ViewCheck.h"

ERRAND_REGISTER_COMPONENT(Viewcone)

void Viewcone::on_frame() {
    CheckForTarget();
    if (DebugLines* lines = view_check::drawing(*this)) {
        view_check::draw_cone(*lines, transform(), viewRadius, viewDistance, viewAngle);
    }
}

GameObject* Viewcone::CheckForTarget() {
    auto* physics = world().system<PhysicsWorld>();
    if (!physics) {
        return nullptr;
    }
    physics->overlap_sphere(transform().position(), viewRadius, found_, LayerMask::everything());
    for (Collider* collider : found_) {
        if (IsTargetInFieldOfView(collider->game_object())) {
            in_view_.debug("Target in view!");
            return &collider->game_object();
        }
    }
    // Reached only with nothing in view; forgetting the last message lets the next sighting be
    // logged again.
    in_view_.forget();
    return nullptr;
}

bool Viewcone::IsTargetInFieldOfView(const GameObject& target) const {
    const vec3 point = target.transform().position();
    // The overlap tests collider shapes, but this measures to the object's position: with the
    // defaults, a large collider touching the 10 unit sphere passes with its origin 15 away.
    return view_check::angle_to(transform(), point) < viewAngle * 0.5f &&
           glm::distance(transform().position(), point) < viewDistance;
}
