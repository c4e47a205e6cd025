/*
 * Boils an obstacle's world pose and carving flag down to one number that Navigation compares
 * between frames, and keeps the obstacle on that system's list while it is active.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <cstring>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"

uint64_t NavMeshObstacle::signature() const {
    if (!carving) {
        return 0;
    }
    const glm::mat4 pose = transform().local_to_world();
    uint64_t h = 1469598103934665603ull;
    const auto* p = reinterpret_cast<const unsigned char*>(&pose[0][0]);
    for (size_t i = 0; i < sizeof pose; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    // The low bit keeps a carving obstacle from ever giving 0, which means not carving.
    return h | 1u;
}

void NavMeshObstacle::on_activate() {
    if (auto* nav = world().system<Navigation>()) {
        nav->add_obstacle(*this);
    }
}

void NavMeshObstacle::on_deactivate() {
    if (auto* nav = world().system<Navigation>()) {
        nav->remove_obstacle(*this);
    }
}

ERRAND_REGISTER_COMPONENT(NavMeshObstacle)
