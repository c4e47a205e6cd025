/*
 * Runs the window loop on a small scene drawn off screen and checks how long it runs, what it
 * returns and which picture it writes. The fixture puts a cube in front of a blue background.
 * Tests hide the cube at a chosen frame through the before_frame callback, so the colour at the
 * picture's centre tells which frame was saved. Where no renderer can be made, the tests are
 * skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/WindowRun.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureLoader.h"

namespace {

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it must be set before the engine
        // systems create the window.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EngineOptions options;
        options.headless = false;
        options.width = 96;
        options.height = 64;
        install_engine_systems(world_, options);
        // A skip in SetUp also skips the test body, so cube_ is never used while it is still null.
        if (!world_.system<Renderer>()) {
            GTEST_SKIP() << "no GL context can be made here";
        }
        Scene& scene = world_.create_scene("Shot");
        GameObject& camera = scene.create_object("Camera");
        camera.transform().set_position({0, 0, -4});
        camera.add_component<Camera>().background = {0, 0, 0.5f, 1};
        cube_ = &scene.create_object("Cube");
        // An unlit cube shows up without any light in the scene.
        cube_->add_component<MeshRenderer>().unlit = true;
        scene.wake();
    }
    World world_;
    GameObject* cube_ = nullptr;
};

TEST_F(WindowRunTest, ScreenshotRunsTheGivenSecondsAtAFixedStepAndWritesThePicture) {
    std::string path = ::testing::TempDir() + "errand-window-run.png";
    // A picture left by an earlier run could otherwise pass for this one's.
    std::filesystem::remove(path);
    WindowRunOptions run;
    run.screenshot = path;
    // Half a second at 60 steps a second is 30 frames, which both counters below must show.
    run.seconds = 0.5;
    int frames_seen = 0;
    run.before_frame = [&](float dt) {
        EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
        // The cube leaves half-way, so the picture shows the state at the end.
        if (++frames_seen == 15) {
            cube_->set_active(false);
        }
        return true;
    };
    ASSERT_EQ(run_window_loop(world_, run), 0);
    EXPECT_EQ(frames_seen, 30);
    EXPECT_EQ(world_.time().frame_count, 30);
    std::string error;
    auto image = load_image_file(path, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 96);
    EXPECT_EQ(image->height, 64);
    // Pixels are four bytes each in rows of 96, so column 48 of row 32 starts at byte (32 * 96 +
    // 48) * 4 = 12480. Byte 0 is red and byte 2 is blue. The background's 0.5 becomes 128 of 255.
    const uint8_t* centre = &image->rgba[(size_t(32) * 96 + 48) * 4];
    EXPECT_EQ(centre[2], 128) << "background blue where the cube was";
    EXPECT_EQ(centre[0], 0);
}

TEST_F(WindowRunTest, UnwritableScreenshotFailsTheRun) {
    WindowRunOptions run;
    run.screenshot = "/nonexistent-dir/shot.png";
    run.frames = 1;
    LogCapture log;
    EXPECT_EQ(run_window_loop(world_, run), 1);
    EXPECT_TRUE(log.contains_substring("screenshot failed"));
}

TEST_F(WindowRunTest, AScreenshotRunThatEndsEarlyStillWritesItsLastFrame) {
    std::string path = ::testing::TempDir() + "errand-window-early.png";
    std::filesystem::remove(path);
    WindowRunOptions run;
    run.screenshot = path;
    // This is only an upper limit here, as the callback ends the run sooner.
    run.frames = 20;
    // A script of 7 frames: the cube leaves on the last one, so the picture must be of that frame.
    run.before_frame = [&](float) {
        // The callback runs before the frame is counted, so a count of 6 means the seventh frame
        // is about to run. At 7 it returns false and no further frame starts.
        if (world_.time().frame_count == 6) {
            cube_->set_active(false);
        }
        return world_.time().frame_count < 7;
    };
    ASSERT_EQ(run_window_loop(world_, run), 0);
    EXPECT_EQ(world_.time().frame_count, 7);
    std::string error;
    auto image = load_image_file(path, &error);
    ASSERT_TRUE(image) << error;
    const uint8_t* centre = &image->rgba[(size_t(32) * 96 + 48) * 4];
    EXPECT_EQ(centre[2], 128) << "background blue where the cube was";

    // A run that ends before any frame has no picture to give: it fails and says so.
    std::filesystem::remove(path);
    run.before_frame = [](float) { return false; };
    LogCapture log;
    EXPECT_EQ(run_window_loop(world_, run), 1);
    EXPECT_TRUE(log.contains_substring("screenshot failed: the run ended before its first frame"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WindowRunTest, BeforeFrameCanEndTheLoop) {
    WindowRunOptions run;
    // Neither a frame count nor a time is set, so the callback alone ends the loop. It lets counts
    // 0, 1 and 2 through, which makes three frames.
    run.before_frame = [&](float) { return world_.time().frame_count < 3; };
    EXPECT_EQ(run_window_loop(world_, run), 0);
    EXPECT_EQ(world_.time().frame_count, 3);
}

}  // namespace
