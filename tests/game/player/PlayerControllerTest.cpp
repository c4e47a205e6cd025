#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "tests/game/player/YardWorld.h"

namespace {

class PlayerControllerTest : public YardWorld {
protected:
    float camera_y() { return camera().transform().local_position().y; }
    bool grounded() { return controller().characterController->is_grounded(); }
};

TEST_F(PlayerControllerTest, ReleasedJoystickStopsAtOnceAndTheViewSettlesBack) {
    input().hold_joystick({0, 1});
    step(20);
    EXPECT_NEAR(controller().moveDirection.z, 7.5f, 1e-4f);
    EXPECT_NE(camera_y(), bob().defaultPosY);

    input().hold_joystick({0, 0});
    float before = camera_y();
    step();
    // No deceleration: the released frame already stands still.
    EXPECT_EQ(controller().moveDirection.x, 0.0f);
    EXPECT_EQ(controller().moveDirection.z, 0.0f);
    // The view moves back by the fraction dt x walkingBobbingSpeed, not at once.
    const float t = kDt * 14;
    EXPECT_NEAR(camera_y(), before + (bob().defaultPosY - before) * t, 1e-5f);
    EXPECT_EQ(bob().timer, 0.0f);
    step(60);
    EXPECT_NEAR(camera_y(), bob().defaultPosY, 1e-4f);
}

TEST_F(PlayerControllerTest, WalkingOffTheLedgeKeepsTheVelocityAndCannotSteer) {
    // On the ledge's top, facing +X toward its edge at x = -4.
    place_player({-5, 2.05f, 1}, 90);
    step(10);
    ASSERT_TRUE(grounded());
    input().hold_joystick({0, 1});
    int guard = 0;
    while (grounded() && guard++ < 60) {
        step();
    }
    ASSERT_FALSE(grounded());
    const vec3 launch = controller().moveDirection;
    EXPECT_NEAR(launch.x, 7.5f, 1e-3f);

    // Steering hard the other way and letting go change nothing in the air.
    input().hold_joystick({-1, -1});
    step(3);
    input().hold_joystick({0, 0});
    step(3);
    ASSERT_FALSE(grounded());
    EXPECT_EQ(controller().moveDirection.x, launch.x);
    EXPECT_EQ(controller().moveDirection.z, launch.z);
    EXPECT_LT(controller().moveDirection.y, launch.y);

    guard = 0;
    while (!grounded() && guard++ < 120) {
        step();
    }
    ASSERT_TRUE(grounded());
    step();
    EXPECT_EQ(controller().moveDirection.x, 0.0f);
    EXPECT_LT(player().transform().position().y, 0.1f);
}

TEST_F(PlayerControllerTest, HeldJumpJumpsAgainOnEveryGroundedFrame) {
    input().hold_button("Jump", true);
    const float jumped = 8.0f - 20.0f * kDt;
    int jumps = 0;
    float highest = 0;
    for (int i = 0; i < 180; ++i) {
        // The frame after a move that ended on the ground jumps again at once.
        const bool was_grounded = grounded();
        step();
        if (controller().moveDirection.y == jumped) {
            ++jumps;
        }
        highest = std::max(highest, player().transform().position().y);
        EXPECT_EQ(was_grounded, controller().moveDirection.y == jumped) << "frame " << i;
    }
    // Each jump is 0.8 s in the air; three seconds hold three of them or more.
    EXPECT_GE(jumps, 3);
    EXPECT_NEAR(highest, 8.0f * 8.0f / (2 * 20.0f), 0.15f);
}

TEST_F(PlayerControllerTest, WalksUpAndOverTheLowStep) {
    // The step lies across the concrete at z 9..10, 0.2 high.
    place_player({0, 0.05f, 7});
    step(5);
    input().hold_joystick({0, 1});
    float highest_on_step = 0;
    for (int i = 0; i < 45; ++i) {
        step();
        const vec3 p = player().transform().position();
        if (p.z > 9.3f && p.z < 9.7f) {
            highest_on_step = std::max(highest_on_step, p.y);
        }
    }
    EXPECT_GT(highest_on_step, 0.15f);
    EXPECT_GT(player().transform().position().z, 11.0f);
    EXPECT_LT(player().transform().position().y, 0.1f);
}

TEST_F(PlayerControllerTest, CanMoveFalseIgnoresJoystickAndJumpButStillFalls) {
    controller().canMove = false;
    place_player({0, 3, 0});
    input().hold_joystick({1, 1});
    input().hold_button("Jump", true);
    step(60);
    EXPECT_TRUE(grounded());
    const vec3 p = player().transform().position();
    EXPECT_NEAR(p.y, 0, 0.05f);
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    step(30);
    EXPECT_LE(controller().moveDirection.y, 0.0f);
    EXPECT_NEAR(player().transform().position().z, 0, 1e-4f);
}

TEST_F(PlayerControllerTest, SpeedZeroStandsStillAndTheBobReturnsToRest) {
    input().hold_joystick({0, 1});
    step(15);
    controller().speed = 0;
    const vec3 at = player().transform().position();
    step(60);
    EXPECT_NEAR(glm::length(player().transform().position() - at), 0.0f, 1e-4f);
    EXPECT_NEAR(camera_y(), bob().defaultPosY, 1e-4f);
}

TEST_F(PlayerControllerTest, BobFollowsEachHorizontalAxisOnItsOwn) {
    // The walker is switched off so the velocity stays as written.
    controller().set_enabled(false);
    struct Case {
        vec3 velocity;
        bool bobs;
    };
    const Case cases[] = {
        {{0.08f, 0, 0.08f}, false},                      // Diagonal speed 0.113, each axis below 0.1.
        {{0.1f, 0, 0}, false},      {{0, 5, 0}, false},  // Falling alone does not bob.
        {{0.11f, 0, 0}, true},      {{0, 0, -0.11f}, true},
    };
    for (const Case& c : cases) {
        controller().moveDirection = vec3(0.0f);
        step(60);
        controller().moveDirection = c.velocity;
        step(5);
        EXPECT_EQ(camera_y() != bob().defaultPosY, c.bobs)
            << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
        EXPECT_EQ(bob().timer > 0, c.bobs);
    }
}

TEST_F(PlayerControllerTest, BobRisesFirstFromRestOnEachWalk) {
    input().hold_joystick({0, 1});
    step();
    const float timer = bob().timer;
    EXPECT_NEAR(timer, kDt * 14, 1e-6f);
    EXPECT_NEAR(camera_y(), bob().defaultPosY + std::sin(timer) * 0.05f, 1e-5f);
}

TEST_F(PlayerControllerTest, HeadBobSwitchedOffKeepsTheViewAtRest) {
    prefs().set_float("HeadBob", 0);
    input().hold_joystick({0, 1});
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_EQ(camera_y(), bob().defaultPosY);
    }
    prefs().set_float("HeadBob", 1);
    step(3);
    EXPECT_NE(camera_y(), bob().defaultPosY);
}

TEST_F(PlayerControllerTest, EnteringATriggerTaggedDoorWritesTheTriggerLine) {
    LogCapture log;
    // On the floor beside the grass, walking +Z into the doorway volume at z 3.5..4.5.
    place_player({7, 0.05f, 1});
    step(5);
    EXPECT_EQ(log.count("Trigger is working"), 0u);
    input().hold_joystick({0, 1});
    step(30);
    EXPECT_EQ(log.count("Trigger is working"), 1u);
}

}  // namespace
