/*
 * Looks each frame for a collider that overlaps a sphere and whose object also passes the cone
 * test, which is handed to the physics query as its filter. The log speaks once per sighting.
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
    // The cone is tested first: the exact overlap only for what stands in it.
    Collider* seen = physics->first_overlapping(transform().position(), viewRadius, LayerMask::everything(), true,
                                                [this](Collider& c) { return IsTargetInFieldOfView(c.game_object()); });
    if (seen) {
        in_view_.debug("Target in view!");
        return &seen->game_object();
    }
    // Forgetting the message lets the next sighting be logged again.
    in_view_.forget();
    return nullptr;
}

bool Viewcone::IsTargetInFieldOfView(const GameObject& target) const {
    const vec3 point = target.transform().position();
    // Half the opening lies on either side of forward: 90 allows less than 45 degrees. The
    // object's position is measured, not its collider's nearest point.
    return view_check::angle_to(transform(), point) < viewAngle * 0.5f &&
           glm::distance(transform().position(), point) < viewDistance;
}
