/*
 * Checks how a headless run picks its frame time and decides when to stop.
 */
#include <gtest/gtest.h>

#include "app/RunOptions.h"
#include "engine/core/World.h"

namespace {

TEST(HeadlessRunTest, FrameTimeFollowsTheTargetFrameRateUnlessDtIsGiven) {
    World world;
    RunOptions options;
    EXPECT_FLOAT_EQ(frame_dt(world, options), 1.0f / 60.0f);
    world.time().target_frame_rate = 30;
    EXPECT_FLOAT_EQ(frame_dt(world, options), 1.0f / 30.0f);
    options.dt = 0.01f;
    options.dt_given = true;
    EXPECT_FLOAT_EQ(frame_dt(world, options), 0.01f);
}

// Sixty rounded float steps need not add up to exactly one second, yet the run must end after 60
// frames, not 59 or 61.
TEST(HeadlessRunTest, SecondsCountWholeFramesDespiteRounding) {
    RunOptions options;
    options.seconds = 1;
    double run = 0;
    long long frames = 0;
    while (!frame_limit_reached(options, frames, run)) {
        run += double(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    // A negative value switches the time limit off.
    options.seconds = -1;
    options.frames = 5;
    EXPECT_FALSE(frame_limit_reached(options, 4, 100));
    EXPECT_TRUE(frame_limit_reached(options, 5, 0));
}

}  // namespace
