/*
 * Collects coloured line segments for one frame, with circles and spheres broken into short
 * straight pieces. Every shape ends in line(), which appends to lines_ only while enabled_ is set.
 * frame_begin empties the list, so a shape must be drawn again each frame to stay visible.
 */
#include "engine/render/DebugLines.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

void DebugLines::line(vec3 from, vec3 to, const Color& color) {
    if (enabled_) {
        lines_.push_back({from, to, color});
    }
}

namespace {

// A ring through center in the plane of the two unit axes.
void ring(DebugLines& lines, vec3 center, float radius, vec3 u, vec3 v, const Color& color, int segments) {
    // 32 segments give steps of 11.25 degrees; the loop runs up to segments itself, so the last
    // line closes the ring.
    const float step = glm::two_pi<float>() / float(segments);
    vec3 previous = center + u * radius;
    for (int i = 1; i <= segments; ++i) {
        const float a = step * float(i);
        const vec3 next = center + (u * std::cos(a) + v * std::sin(a)) * radius;
        lines.line(previous, next, color);
        previous = next;
    }
}

}  // namespace

void DebugLines::circle(vec3 center, float radius, const Color& color, int segments) {
    // Fewer than three segments enclose no area, and zero would divide by zero in ring.
    if (enabled_ && segments >= 3) {
        ring(*this, center, radius, vec3(1, 0, 0), vec3(0, 0, 1), color, segments);
    }
}

void DebugLines::sphere(vec3 center, float radius, const Color& color) {
    if (!enabled_) {
        return;
    }
    ring(*this, center, radius, vec3(1, 0, 0), vec3(0, 0, 1), color, 32);
    ring(*this, center, radius, vec3(1, 0, 0), vec3(0, 1, 0), color, 32);
    ring(*this, center, radius, vec3(0, 1, 0), vec3(0, 0, 1), color, 32);
}
