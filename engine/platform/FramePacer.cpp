/*
 * Paces a loop against a steady-clock deadline and, with separate state, measures the time between
 * calls.
 */
#include "engine/platform/FramePacer.h"

#include <thread>

void FramePacer::wait(int target_frame_rate) {
    if (target_frame_rate <= 0) {
        has_deadline_ = false;
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target_frame_rate));
    const auto now = Clock::now();
    // A frame that ran long starts a new schedule rather than racing to catch up.
    if (!has_deadline_ || now > next_deadline_ + period) {
        next_deadline_ = now + period;
        has_deadline_ = true;
        std::this_thread::sleep_until(next_deadline_);
        return;
    }
    std::this_thread::sleep_until(next_deadline_);
    // Stepping from the old deadline, not from now, stops late wake-ups adding up: at 50 frames
    // per second deadlines stay 20 ms apart even if one sleep ends 1 ms late.
    next_deadline_ += period;
}

float FramePacer::frame_seconds() {
    const auto now = Clock::now();
    float seconds = has_last_ ? std::chrono::duration<float>(now - last_frame_).count() : 0.0f;
    last_frame_ = now;
    has_last_ = true;
    return seconds;
}
