#pragma once
#include <chrono>

// Holds the window loop to a target frame rate. A target of -1 (or 0) leaves
// the pace to vsync and never sleeps.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Sleeps until one frame of target_frame_rate has passed since the last call.
    void wait(int target_frame_rate);
    // Seconds since the previous call of frame_seconds (0 on the first call).
    float frame_seconds();

private:
    Clock::time_point next_deadline_{};
    Clock::time_point last_frame_{};
    bool has_deadline_ = false;
    bool has_last_ = false;
};
