#include "engine/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Cost = std::function<float(float scale)>;

// Frames of a machine whose frame costs cost(scale) milliseconds: the scale of
// every frame, the first included.
std::vector<float> run(DynamicResolution& d, const Cost& cost, int frames) {
    std::vector<float> scales;
    for (int i = 0; i < frames; ++i) {
        scales.push_back(d.scale());
        d.update(cost(d.scale()));
    }
    return scales;
}

int changes(const std::vector<float>& scales) {
    int n = 0;
    for (size_t i = 1; i < scales.size(); ++i) {
        n += scales[i] != scales[i - 1];
    }
    return n;
}

// The fewest frames between two changes: the scale never flips frame by frame.
size_t shortest_hold(const std::vector<float>& scales) {
    size_t shortest = scales.size(), since = 0;
    bool changed = false;
    for (size_t i = 1; i < scales.size(); ++i) {
        ++since;
        if (scales[i] != scales[i - 1]) {
            if (changed) {
                shortest = std::min(shortest, since);
            }
            changed = true;
            since = 0;
        }
    }
    return shortest;
}

// A frame of a few milliseconds of game and driver work plus pixels.
Cost pixels(float fixed_ms, float full_ms) {
    return [=](float s) { return fixed_ms + full_ms * s * s; };
}

TEST(DynamicResolutionTest, SlowFramesGoDownStepByStepToTheFloorAndFastOnesComeBack) {
    DynamicResolution d;
    EXPECT_EQ(d.scale(), 1.0f);
    // Far too slow at any size: down to half, one step at a time, and no lower.
    std::vector<float> slow = run(
        d, [](float) { return 45.0f; }, 300);
    EXPECT_EQ(d.scale(), 0.5f);
    EXPECT_EQ(changes(slow), int(DynamicResolution::kSteps.size()) - 1);
    EXPECT_GE(shortest_hold(slow), size_t(DynamicResolution::kSkipFrames + DynamicResolution::kSettleFrames));

    // A fast machine again (a lighter view): back up to the whole window.
    std::vector<float> fast = run(
        d, [](float) { return 4.0f; }, 300);
    EXPECT_EQ(d.scale(), 1.0f);
    EXPECT_EQ(changes(fast), int(DynamicResolution::kSteps.size()) - 1);
}

TEST(DynamicResolutionTest, SettlesOnTheLargestStepWithinTheBudgetAndStaysThere) {
    struct Case {
        float fixed_ms, full_ms, settled;
    };
    // Budget 18.2 ms: it drops above 16.7 ms and raises only when the next
    // step, counted as all pixels, stays under 14.5 ms.
    const Case cases[] = {
        {3, 10, 1.0f},    // 13 ms at full size: nothing to do
        {4, 20, 0.75f},   // 24 at 1, 19.3 at 0.875, 15.25 at 0.75
        {2, 36, 0.625f},  // 22.3 at 0.75, 16.1 at 0.625
        {12, 60, 0.5f},   // the floor, even though it misses the budget
    };
    for (const Case& c : cases) {
        DynamicResolution d;
        run(d, pixels(c.fixed_ms, c.full_ms), 400);
        EXPECT_EQ(d.scale(), c.settled) << c.fixed_ms << " + " << c.full_ms;
        std::vector<float> after = run(d, pixels(c.fixed_ms, c.full_ms), 3000);
        EXPECT_EQ(changes(after), 0) << c.fixed_ms << " + " << c.full_ms;
    }
}

TEST(DynamicResolutionTest, AFewHitchesDoNotDropTheScaleNorDoUnmeasurableFrames) {
    DynamicResolution d;
    run(
        d, [](float) { return 12.0f; }, 60);
    // A scene loading: a few frames far over the budget among the usual ones.
    d.update(900.0f);
    d.update(12.0f);
    d.update(250.0f);
    d.update(12.0f);
    d.update(120.0f);
    d.update(std::numeric_limits<float>::quiet_NaN());
    d.update(std::numeric_limits<float>::infinity());
    std::vector<float> after = run(
        d, [](float) { return 12.0f; }, 60);
    EXPECT_EQ(changes(after), 0);
    EXPECT_EQ(d.scale(), 1.0f);
}

TEST(DynamicResolutionTest, ARaiseThatDoesNotFitIsTriedAgainEverMoreRarely) {
    // Cheap below 0.875, far too dear from it up (a view whose cost jumps with
    // the size, against the controller's estimate): each raise into it is
    // taken back, and the wait before the next try doubles.
    DynamicResolution d;
    auto cliff = [](float s) { return s > 0.8f ? 30.0f : 9.0f; };
    std::vector<float> scales = run(d, cliff, 6000);
    std::vector<size_t> raises;
    for (size_t i = 1; i < scales.size(); ++i) {
        if (scales[i] == 0.875f && scales[i - 1] == 0.75f) {
            raises.push_back(i);
        }
    }
    ASSERT_GE(raises.size(), 3u);
    EXPECT_LE(raises.size(), 6u);
    for (size_t i = 2; i < raises.size(); ++i) {
        EXPECT_GT(raises[i] - raises[i - 1], raises[i - 1] - raises[i - 2]);
    }
    EXPECT_EQ(scales.back(), 0.75f);
}

}  // namespace
