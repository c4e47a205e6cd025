/*
 * Answers whether a point lies in a viewer's cone of sight and draws that cone for debugging. The
 * sight test measures the angle first and casts a ray only for targets that pass. The drawing
 * takes its edges from the same half angle, so the lines match the tested cone in the horizontal
 * plane.
 */
#include "game/enemy/ViewCheck.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DebugLines.h"

namespace view_check {

float angle_to(const Transform& viewer, vec3 target) {
    const vec3 direction = math::normalize_or_zero(target - viewer.position());
    return math::angle_between(direction, viewer.forward());
}

bool sees(PhysicsWorld& physics, const Transform& viewer, vec3 target, float angle, LayerMask obstacles) {
    // Strict: a target exactly on the edge of the cone is not seen.
    if (!(angle_to(viewer, target) < angle * 0.5f)) {
        return false;
    }
    const vec3 origin = viewer.position();
    const vec3 direction = math::normalize_or_zero(target - origin);
    // The ray ends at the target's distance, so an obstacle behind the target does not hide it.
    return !physics.raycast(origin, direction, glm::distance(origin, target), obstacles, false);
}

vec3 dir_from_angle(const Transform& viewer, float degrees, bool global) {
    if (!global) {
        degrees += viewer.euler_angles().y;
    }
    const float a = glm::radians(degrees);
    // Sine goes to x and cosine to z, so 0 degrees gives +Z and 90 gives +X.
    return vec3(std::sin(a), 0, std::cos(a));
}

DebugLines* drawing(const Component& from) {
    auto* lines = from.world().system<DebugLines>();
    return lines && lines->enabled() ? lines : nullptr;
}

void draw_cone(DebugLines& lines, const Transform& viewer, float radius, float edge_length, float angle) {
    constexpr Color kSphere{1, 1, 1, 0.8f};
    constexpr Color kEdge{1, 0.85f, 0.2f, 1};
    const vec3 origin = viewer.position();
    lines.sphere(origin, radius, kSphere);
    lines.line(origin, origin + dir_from_angle(viewer, -angle * 0.5f, false) * edge_length, kEdge);
    lines.line(origin, origin + dir_from_angle(viewer, angle * 0.5f, false) * edge_length, kEdge);
}

}  // namespace view_check
