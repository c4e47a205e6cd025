#include "game/enemy/CollisionTest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

ERRAND_REGISTER_COMPONENT(CollisionTest)

namespace {

void log_angle(float value) {
    // The shortest text that reads back as the same float, as "90" or "0.5".
    char line[48];
    std::snprintf(line, sizeof line, "New angle: %g", double(value));
    Log::debug(line);
}

// Degrees between two rotations; 0 when they are all but the same.
float degrees_between(const quat& a, const quat& b) {
    const float d = std::abs(glm::dot(a, b));
    return d > 0.999999f ? 0.0f : glm::degrees(2.0f * std::acos(d));
}

// Normalised linear interpolation along the shorter arc.
quat nlerp(const quat& from, quat to, float t) {
    if (glm::dot(from, to) < 0) {
        to = -to;
    }
    return glm::normalize(from * (1 - t) + to * t);
}

}  // namespace

void CollisionTest::UpdateAngle(float value) {
    angle = value;
    log_angle(angle);
}

quat CollisionTest::turned() const {
    vec3 euler = transform().euler_angles();
    euler.y += angle;
    return math::from_euler(euler);
}

void CollisionTest::on_start() {
    targetRotation = turned();
    timer = 0;
}

void CollisionTest::on_frame() {
    angle = newAngle;
    log_angle(angle);
    // Exact: the design compares the target's angle with the step itself.
    const float target_yaw = math::to_euler(targetRotation).y;
    if (target_yaw == angle) {
        timer += time().delta;
        const float t = rotationTime > 0 ? std::clamp(timer / rotationTime, 0.0f, 1.0f) : 1.0f;
        const quat rotation = nlerp(transform().rotation(), targetRotation, t);
        transform().set_rotation(rotation);
        if (degrees_between(rotation, targetRotation) < 0.1f) {
            timer = 0;
        }
    } else if (std::abs(transform().euler_angles().y - target_yaw) <= 0.1f) {
        targetRotation = turned();
        timer = 0;
    }
}
