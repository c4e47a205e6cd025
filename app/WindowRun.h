#pragma once
#include <cstdint>
#include <functional>
#include <string>

class World;

struct WindowRunOptions {
    // Stop after this much game time (seconds) or this many frames; negative runs on.
    double seconds = -1;
    int64_t frames = -1;
    // When set, the last frame is written here as a PNG and the loop steps a
    // fixed fixed_dt per frame, unpaced, so the picture is the same on any machine.
    std::string screenshot;
    float fixed_dt = 1.0f / 60.0f;
    // Real frame times are clamped to this, so a stall (a drag of the window, a
    // breakpoint) does not fling the game forward.
    float max_frame_time = 0.1f;
    // Called before each frame with its frame time; returning false ends the
    // loop (a script that has finished, a stop signal).
    std::function<bool(float dt)> before_frame;
};

// The window loop: poll events, step the world with the real frame time,
// render (inside the step), present, pace to Time::target_frame_rate. Needs the
// Window and Renderer systems (install_engine_systems with headless off).
// Returns the process exit status: 0, or 1 when the window or the screenshot failed.
int run_window_loop(World& world, const WindowRunOptions& options);
