#pragma once
#include <cstdint>

// What the game sees of time. Scaled values stop when time_scale is 0.
struct Time {
    // Seconds since the last frame, scaled; inside a physics step, the fixed step.
    float delta = 0;
    float unscaled_delta = 0;
    float time_scale = 1;
    // Seconds since start, scaled and unscaled.
    double time = 0;
    double unscaled_time = 0;
    int64_t frame_count = 0;

    float fixed_delta = 0.02f;
    // Steps beyond this in one frame are dropped rather than spiralling.
    int max_steps_per_frame = 8;
    // Frames per second the window loop aims for; -1 means the display's pace.
    int target_frame_rate = -1;
    // Scaled time not yet consumed by physics steps.
    double fixed_accumulator = 0;
    bool in_physics_step = false;
};
