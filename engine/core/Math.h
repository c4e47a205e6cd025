#pragma once
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// An RGBA colour, 0..1 per channel.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    friend bool operator==(const Color&, const Color&) = default;
    vec4 rgba() const { return {r, g, b, a}; }
};

namespace math {

// Directions shorter than this are treated as no direction at all.
inline constexpr float kMinDirectionLength = 0.00001f;

// The unit vector of v, or zero when v is shorter than kMinDirectionLength.
vec3 normalize_or_zero(vec3 v);

// Degrees between two directions: acos of the normalised dot product clamped to
// [-1, 1]; 0 when the product of their lengths is below 1e-15.
float angle_between(vec3 a, vec3 b);

// Rotation from (pitch, yaw, roll) in degrees: roll first, then pitch, then yaw.
quat from_euler(vec3 euler_degrees);
// The inverse of from_euler, every angle in [0, 360).
vec3 to_euler(const quat& q);

// An angle in degrees brought into [0, 360).
float wrap_degrees(float degrees);

// Steps current toward target by at most max_delta, landing exactly on it.
float move_towards(float current, float target, float max_delta);
vec3 move_towards(vec3 current, vec3 target, float max_delta);

// The axis-aligned bounds (min, max) of the box lo..hi carried by a matrix.
std::pair<vec3, vec3> transform_bounds(const glm::mat4& m, vec3 lo, vec3 hi);

}  // namespace math
