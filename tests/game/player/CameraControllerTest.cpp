#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "tests/game/player/YardWorld.h"

namespace {

// The yard's screen is 1920 wide: the middle line is x = 960.
class CameraControllerTest : public YardWorld {
protected:
    float yaw() { return player().transform().euler_angles().y; }
    // Signed change of yaw since `from`, for small turns either way.
    float turned(float from) {
        float d = yaw() - from;
        if (d > 180) {
            d -= 360;
        } else if (d < -180) {
            d += 360;
        }
        return d;
    }
    int down(vec2 at) {
        int id = input().begin_touch(at);
        step();
        return id;
    }
};

TEST_F(CameraControllerTest, TenPixelDragAtSensitivityTenTurnsAboutOnePointSixSevenDegrees) {
    int finger = down({1500, 500});
    EXPECT_EQ(look().rightFingerId, finger);
    const float before = yaw();
    input().move_touch(finger, {1510, 500});
    step();
    EXPECT_NEAR(turned(before), 10 * 10 * kDt, 1e-3f);
    EXPECT_NEAR(turned(before), 1.667f, 0.001f);
    EXPECT_NEAR(look().lookInput.x, 10 * 10 * kDt, 1e-5f);

    // A finger resting still gives zero input: the turning stops.
    const float after_drag = yaw();
    step(5);
    EXPECT_EQ(look().lookInput, vec2(0.0f));
    EXPECT_NEAR(turned(after_drag), 0.0f, 1e-4f);
}

TEST_F(CameraControllerTest, ATapAfterASwipeDoesNotTurnTheView) {
    int swipe = down({1500, 500});
    input().move_touch(swipe, {1530, 500});
    step();
    input().end_touch(swipe);
    step();
    EXPECT_NE(look().lookInput, vec2(0.0f));  // The last drag's value is kept...
    const float before = yaw();
    int tap = down({1700, 300});
    input().end_touch(tap);
    step();
    EXPECT_NEAR(turned(before), 0.0f, 1e-4f);  // ...but a new finger starts from rest.
}

TEST_F(CameraControllerTest, SensitivityIsReadEveryFrame) {
    int finger = down({1500, 500});
    prefs().set_float("CameraSensitivity", 30);
    const float before = yaw();
    input().move_touch(finger, {1510, 500});
    step();
    EXPECT_EQ(look().cameraSensitivity, 30.0f);
    EXPECT_NEAR(turned(before), 10 * 30 * kDt, 1e-3f);
}

TEST_F(CameraControllerTest, AHugeStoredSensitivityLooksAtTheSliderLimitAndTheWalkGoesOn) {
    // Hand-edited values far outside the pause slider (1 to 30).
    for (auto [stored, used] : {std::pair{3e38f, 30.0f}, std::pair{-3e38f, 1.0f}}) {
        prefs().set_float("CameraSensitivity", stored);
        int finger = down({1500, 500});
        const float before = yaw();
        input().move_touch(finger, {1510, 505});
        step();
        input().end_touch(finger);
        step();
        EXPECT_EQ(look().cameraSensitivity, used);
        EXPECT_NEAR(turned(before), 10 * used * kDt, 1e-3f);
        const vec3 start = player().transform().position();
        input().hold_joystick({0, 1});
        step(30);
        input().hold_joystick({0, 0});
        const vec3 end = player().transform().position();
        ASSERT_TRUE(std::isfinite(end.x) && std::isfinite(end.z)) << stored;
        EXPECT_GT(glm::length(end - start), 0.5f) << stored;
    }
}

TEST_F(CameraControllerTest, PitchHoldsExactlyAtStraightUpAndDown) {
    int finger = down({1500, 500});
    vec2 at{1500, 500};
    // A drag upward (positive y) tilts the view up: the pitch value goes down.
    for (int i = 0; i < 10; ++i) {
        at.y += 1000;
        input().move_touch(finger, at);
        step();
    }
    EXPECT_EQ(look().cameraPitch, -90.0f);
    const vec3 up = camera().transform().forward();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f);
    for (int i = 0; i < 20; ++i) {
        at.y -= 1000;
        input().move_touch(finger, at);
        step();
    }
    EXPECT_EQ(look().cameraPitch, 90.0f);
    EXPECT_NEAR(camera().transform().forward().y, -1.0f, 1e-4f);
    // Only the pitch sits on the camera: no yaw or roll of its own.
    EXPECT_NEAR(camera().transform().local_euler_angles().y, 0.0f, 1e-3f);
}

TEST_F(CameraControllerTest, InvertLookFlipsTheVerticalDrag) {
    prefs().set_float("InvertLook", 1);
    int finger = down({1500, 500});
    input().move_touch(finger, {1500, 530});
    step();
    EXPECT_NEAR(look().cameraPitch, 30 * 10 * kDt, 1e-4f);
    // The horizontal turn is left as it is.
    EXPECT_NEAR(look().lookInput.x, 0.0f, 1e-6f);
}

TEST_F(CameraControllerTest, ATouchLooksOnlyByTheHalfItBeganOn) {
    LogCapture log;
    // Begins left and slides right: tracked as the left finger, never looks.
    int left = down({400, 500});
    EXPECT_EQ(look().leftFingerId, left);
    const float before = yaw();
    input().move_touch(left, {1200, 500});
    step();
    input().move_touch(left, {1600, 500});
    step();
    EXPECT_EQ(look().rightFingerId, -1);
    EXPECT_NEAR(turned(before), 0.0f, 1e-4f);
    EXPECT_EQ(log.count("Rotating"), 0u);

    // Begins right and slides over to the left: keeps looking.
    int right = down({1400, 500});
    input().move_touch(right, {900, 500});
    step();
    input().move_touch(right, {700, 500});
    step();
    EXPECT_EQ(look().rightFingerId, right);
    EXPECT_LT(turned(before), -50.0f);
    EXPECT_GE(log.count("Rotating"), 3u);

    input().end_touch(left);
    step();
    EXPECT_TRUE(log.contains("Stopped tracking left finger"));
    input().end_touch(right);
    step();
    EXPECT_TRUE(log.contains("Stopped tracking right finger"));
    EXPECT_EQ(look().leftFingerId, -1);
    EXPECT_EQ(look().rightFingerId, -1);
}

TEST_F(CameraControllerTest, TouchOnTheMiddleLineOrOnAClaimedHalfIsIgnored) {
    int middle = down({960, 500});
    EXPECT_EQ(look().leftFingerId, -1);
    EXPECT_EQ(look().rightFingerId, -1);
    int right = down({1500, 500});
    int second = down({1700, 500});
    EXPECT_EQ(look().rightFingerId, right);
    // The ignored touches stay ignored: ending them releases nothing.
    LogCapture log;
    input().end_touch(middle);
    input().end_touch(second);
    step();
    EXPECT_EQ(look().rightFingerId, right);
    EXPECT_FALSE(log.contains("Stopped tracking right finger"));
}

TEST_F(CameraControllerTest, CanLookFalseTracksNoBeginOrEnd) {
    int right = down({1500, 500});
    input().move_touch(right, {1520, 500});
    step();
    look().CanLook = false;
    // Ends while locked: the finger stays claimed. The other one goes down
    // first so the two never share an id.
    int other = input().begin_touch({1600, 500});
    input().end_touch(right);
    LogCapture log;
    step(3);
    EXPECT_EQ(log.count("Rotating"), 0u);
    EXPECT_EQ(look().rightFingerId, right);

    look().CanLook = true;
    const float before = yaw();
    input().move_touch(other, {1610, 500});
    step();
    // The touch that began meanwhile was never tracked; the stale claim still
    // turns by the last input, as nothing cleared it.
    EXPECT_EQ(look().rightFingerId, right);
    EXPECT_NEAR(turned(before), 20 * 10 * kDt, 1e-3f);
    EXPECT_FALSE(log.contains("Stopped tracking right finger"));
}

TEST_F(CameraControllerTest, FieldOfViewFollowsTheSettingOnceOneIsStored) {
    Camera& view = *camera().get_component<Camera>();
    const float scene_value = view.field_of_view;
    step();
    EXPECT_EQ(view.field_of_view, scene_value);
    prefs().set_float("FieldOfView", 75);
    step();
    EXPECT_EQ(view.field_of_view, 75.0f);
    // A stored value beyond the slider reads as the slider's end.
    prefs().set_float("FieldOfView", 5000);
    step();
    EXPECT_EQ(view.field_of_view, 100.0f);
}

TEST(CameraControllerScreen, HalfWidthIsIntegerHalfOfTheScreen) {
    World world;
    EngineOptions options;
    options.width = 1081;
    options.content_dir = ERRAND_CONTENT_DIR;
    install_engine_systems(world, options);
    ASSERT_TRUE(world.system<SceneManager>()->load_file(ERRAND_TEST_FIXTURES "/yard.scene.json"));
    world.step(1.0f / 60);
    world.step(1.0f / 60);
    EXPECT_EQ(world.find_component<CameraController>()->halfScreenWidth, 540.0f);
}

}  // namespace

TEST_F(CameraControllerTest, MouseLookTurnsByPixelsAtAnyFrameRate) {
    input().set_mouse_captured(true);
    auto motion = [&](int dx) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        input().handle_event(e);
    };
    for (float fps : {15.0f, 60.0f, 144.0f}) {
        world.step(1.0f / fps);
        world.step(1.0f / fps);  // The look drag has begun.
        const float before = yaw();
        motion(100);
        world.step(1.0f / fps);
        // About 0.1 degrees per pixel at the default sensitivity.
        EXPECT_NEAR(turned(before), 10.0f, 1e-3f) << fps << " fps";
        // Three small moves back, one of them between frames with no motion.
        for (int dx : {-40, -30, 0, -30}) {
            motion(dx);
            world.step(1.0f / fps);
        }
        EXPECT_NEAR(turned(before), 0.0f, 1e-3f) << fps << " fps";
    }
}

TEST_F(CameraControllerTest, RightStickTurnsAsFarInASecondAtAnyFrameRate) {
    std::string error;
    VirtualPad& pad = input().virtual_pad();
    std::vector<float> turns;
    for (float fps : {15.0f, 60.0f, 144.0f}) {
        const float before = yaw();
        ASSERT_TRUE(pad.set_stick(PadStick::Right, {0.5f, 0}, error)) << error;
        for (int i = 0; i < int(fps); ++i) {
            world.step(1.0f / fps);
        }
        pad.set_stick(PadStick::Right, {0, 0}, error);
        world.step(1.0f / fps);
        world.step(1.0f / fps);
        turns.push_back(turned(before));
    }
    // Half a push is (0.5 - 0.15) / 0.85 of the full rate past the dead zone.
    EXPECT_GT(turns[0], 10.0f);
    EXPECT_NEAR(turns[1], turns[0], 0.01f);
    EXPECT_NEAR(turns[2], turns[0], 0.01f);

    // Paused, a held stick does not turn the view.
    world.time().time_scale = 0;
    const float paused = yaw();
    pad.set_stick(PadStick::Right, {1, 0}, error);
    step(30);
    EXPECT_NEAR(turned(paused), 0.0f, 1e-4f);
    pad.set_stick(PadStick::Right, {0, 0}, error);
}
