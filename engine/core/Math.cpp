/*
 * Vector, angle and bounds helpers on top of glm, with guards for inputs where the plain formula
 * would divide by zero or leave the range of asin or acos. Angles go in and come out in degrees
 * and are turned into radians only inside.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace math {

vec3 normalize_or_zero(vec3 v) {
    float length = glm::length(v);
    // Dividing by a length near zero would give a meaningless direction or NaN.
    if (length < kMinDirectionLength) {
        return vec3(0.0f);
    }
    return v / length;
}

float angle_between(vec3 a, vec3 b) {
    // Doubles keep the squares of very small or very large floats from vanishing or overflowing.
    double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
    double denominator = la * lb;
    if (denominator < 1e-15) {
        return 0.0f;
    }
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
    double c = std::clamp(dot / denominator, -1.0, 1.0);
    return float(std::acos(c) * 180.0 / 3.14159265358979323846);
}

quat from_euler(vec3 e) {
    vec3 r = glm::radians(e);
    quat yaw = glm::angleAxis(r.y, vec3(0, 1, 0));
    quat pitch = glm::angleAxis(r.x, vec3(1, 0, 0));
    quat roll = glm::angleAxis(r.z, vec3(0, 0, 1));
    // The rightmost factor acts first: roll, then pitch, then yaw. to_euler relies on this order.
    return yaw * pitch * roll;
}

float wrap_degrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 here.
    if (wrapped < 0) {
        wrapped += 360.0f;
    }
    // fmod of a tiny negative value can round up to exactly 360.
    if (wrapped >= 360.0f) {
        wrapped = 0.0f;
    }
    return wrapped;
}

vec3 to_euler(const quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[column][row]. R = Ry * Rx * Rz.
    float sin_pitch = std::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sin_pitch);
    float yaw = 0;
    float roll = 0;
    // Beyond about 89.7 degrees of pitch, the terms used for yaw and roll here shrink towards zero
    // and no longer separate the two.
    if (std::abs(sin_pitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold roll into yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrap_degrees(glm::degrees(pitch)), wrap_degrees(glm::degrees(yaw)), wrap_degrees(glm::degrees(roll))};
}

// Never overshoots: from 7 towards 10 by 5 gives 10, from 0 towards 10 by 3 gives 3.
float move_towards(float current, float target, float max_delta) {
    if (std::abs(target - current) <= max_delta) {
        return target;
    }
    return current + (target > current ? max_delta : -max_delta);
}

vec3 move_towards(vec3 current, vec3 target, float max_delta) {
    vec3 delta = target - current;
    float distance = glm::length(delta);
    // The zero test also protects the division below when max_delta is negative.
    if (distance <= max_delta || distance == 0.0f) {
        return target;
    }
    return current + delta / distance * max_delta;
}

std::pair<vec3, vec3> transform_bounds(const glm::mat4& m, vec3 lo, vec3 hi) {
    vec3 out_lo(1e30f);
    vec3 out_hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick a corner: 5 is hi.x, lo.y, hi.z. All eight are needed, as a
        // rotation can make any of them the extreme.
        vec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        p = vec3(m * vec4(p, 1));
        out_lo = glm::min(out_lo, p);
        out_hi = glm::max(out_hi, p);
    }
    return {out_lo, out_hi};
}

}  // namespace math
