#pragma once
#include <array>
#include <cstddef>

// Picks the 3D image's scale from the measured cost of whole frames, so a slow
// machine keeps its frame rate by drawing fewer pixels. The scale moves in a
// few steps (each one remakes the renderer's images, so never frame by
// frame): down one step when the median of the last frames runs over the
// budget (a median, so a lone hitch such as a scene loading counts for
// nothing), up one
// when the frame at the next step would still fit well under it, counting the
// whole frame as if it grew with the pixels (more than it does, so a raise
// never overshoots into a drop). A raise that had to be taken back is not
// tried again for a while, longer each time, so the scale cannot see-saw.
// Engine-internal and free of GL: the renderer feeds it once a frame.
class DynamicResolution {
public:
    // The scales, largest first: 1 down to half the window's size.
    static constexpr std::array<float, 5> kSteps{1.0f, 0.875f, 0.75f, 0.625f, 0.5f};
    // The longest frame the game allows itself: 55 frames a second.
    static constexpr float kBudgetMs = 1000.0f / 55.0f;
    // The median frame goes down a step above this share of the budget, and
    // up a step while the next step's (over-)estimate stays below the other.
    static constexpr float kDropShare = 0.92f;
    static constexpr float kRaiseShare = 0.8f;
    // Frames after a change that are not counted (the new images are made in
    // the first), then frames counted before the next decision: the median's.
    static constexpr int kSkipFrames = 2;
    static constexpr int kSettleFrames = 9;
    // A raise taken back within this many counted frames was a mistake: that
    // step is barred for kFirstBar frames, twice as long after each mistake.
    static constexpr int kMistakeFrames = 90;
    static constexpr int kFirstBar = 300;
    static constexpr int kLongestBar = 4800;

    // Counts one frame's cost in milliseconds; the scale for the next frame.
    float update(float frame_ms);
    float scale() const { return kSteps[std::size_t(step_)]; }
    // The median frame cost the last decision went by.
    float median_ms() const { return median_ms_; }
    // Back to full size, with nothing learnt (a new window, auto switched on).
    void reset();

private:
    void change(int step);

    int step_ = 0;
    float median_ms_ = 0;
    // The last counted frames' costs, oldest overwritten first.
    std::array<float, kSettleFrames> recent_{};
    // Frames seen since the last change, the skipped ones included.
    int since_change_ = 0;
    // The step a raise came from and whether it can still prove a mistake.
    int raised_from_ = -1;
    // Per step: frames left until a raise to it is tried again, and the next bar's length.
    std::array<int, kSteps.size()> barred_{};
    std::array<int, kSteps.size()> next_bar_{};
};
