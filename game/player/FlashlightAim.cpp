#include "game/player/FlashlightAim.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

void FlashlightAim::on_activate() {
    // The first frame after switching on snaps to the aimed-at distance.
    aimDistance = 0;
}

void FlashlightAim::on_after_frame() {
    Transform* view = transform().parent();
    if (!view) {
        return;
    }
    const float far = std::max(MaxDistance, MinDistance);
    float target = far;
    if (auto* physics = world().system<PhysicsWorld>()) {
        // Triggers (areas, doorways) are not surfaces the beam lands on.
        if (auto hit = physics->raycast(view->position(), view->forward(), far, Layers::default_ray_mask(), false)) {
            target = hit->distance;
        }
    }
    target = std::clamp(target, MinDistance, far);
    if (aimDistance <= 0) {
        aimDistance = target;
    } else {
        aimDistance += (target - aimDistance) * std::clamp(time().delta * FollowSpeed, 0.0f, 1.0f);
    }
    // In the view's own space the aimed-at point lies straight ahead.
    const vec3 dir = vec3(0, 0, aimDistance) - transform().local_position();
    if (glm::length(dir) < 1e-4f) {
        return;
    }
    transform().set_local_rotation(glm::quatLookAtLH(glm::normalize(dir), vec3(0, 1, 0)));
}

ERRAND_REGISTER_COMPONENT(FlashlightAim)
