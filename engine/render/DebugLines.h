#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"

// Lines in the world that components draw to show what they test (view cones,
// sight rays). The renderer switches it on with the F3 overlay and draws the
// lines of each frame over the 3D image; while it is off (always in headless
// runs) components skip their drawing, so it costs nothing.
class DebugLines : public System {
public:
    struct Line {
        vec3 from{0.0f};
        vec3 to{0.0f};
        Color color;
    };

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }

    void line(vec3 from, vec3 to, const Color& color);
    // A circle about the vertical axis through center.
    void circle(vec3 center, float radius, const Color& color, int segments = 32);
    // Three circles, one about each axis: enough to read a sphere's reach.
    void sphere(vec3 center, float radius, const Color& color);

    const std::vector<Line>& lines() const { return lines_; }

    // A new frame draws anew.
    void frame_begin(World&) override { lines_.clear(); }

private:
    bool enabled_ = false;
    std::vector<Line> lines_;
};
