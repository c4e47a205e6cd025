/*
 * Steps four small components through time and checks their timing and motion: footsteps that
 * repeat on a beat, a door that swings between two angles, an object that drifts along an axis and
 * one that turns back to a target angle. Each test builds its own objects in the plain
 * GameFixture, sets the fields before waking the scene, then runs frames and compares with values
 * worked out from the configured speeds.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/enemy/CollisionTest.h"
#include "game/enemy/EnemyFootsteps.h"
#include "game/enemy/RoadForward.h"
#include "game/enemy/secondt.h"
#include "tests/game/GameFixture.h"
#include "tests/game/SoundProbe.h"

namespace {

using SmallMoversTest = GameFixture;

TEST_F(SmallMoversTest, CreatureStepsKeepTheirBeatAndSkipWhileOneSounds) {
    GameObject& o = object("Footsteps");
    // Kept off while it is built and through wake(), so that switching it on marks time zero for
    // the beat.
    o.set_active(false);
    auto& source = o.add_component<AudioSource>();
    source.play_on_activate = false;
    auto& steps = o.add_component<EnemyFootsteps>();
    steps.SoundsTest = {test_tone(0.8f)};
    steps.TimeBetweenSteps = 0.5f;
    wake();
    o.set_active(true);
    // When a step starts sounding, in seconds from the activation.
    const double start = world.time().time;
    // The first step sounds on activation itself, before the loop could see it begin, so its onset
    // is entered by hand.
    std::vector<double> onsets{0};
    bool was_playing = source.is_playing();
    ASSERT_TRUE(was_playing);
    // 3.2 s reaches past the step at 3 s and stops short of the next attempt at 3.5 s, which gives
    // the onsets 0, 1, 2 and 3.
    while (world.time().time < start + 3.2) {
        frame();
        // Only the change from silent to playing counts; a clip that is still sounding adds
        // nothing.
        if (source.is_playing() && !was_playing) {
            onsets.push_back(world.time().time - start);
        }
        was_playing = source.is_playing();
    }
    // Every other attempt falls inside the 0.8 s clip.
    ASSERT_EQ(onsets.size(), 4u);
    // Attempts come at 0, 0.5, 1.0 and so on. The one at 0.5 is skipped because the clip lasts
    // until 0.8, so onset i falls at i seconds, give or take two frames.
    for (size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_NEAR(onsets[i], double(i), 2 * dt) << i;
    }

    // Off and on again: a step at once.
    o.set_active(false);
    frames(3);
    o.set_active(true);
    EXPECT_TRUE(source.is_playing());
}

TEST_F(SmallMoversTest, SecondtSwingsBetweenNinetyAndFortyFive) {
    // Under a tilted parent: the swing sets the world rotation, upright.
    GameObject& frame_object = object("Frame");
    frame_object.transform().set_euler_angles({0, 0, 20});
    GameObject& o = object("CreakingDoor", &frame_object);
    auto& door = o.add_component<secondt>();
    door.isRotating = true;
    wake();
    run_for(1.0);
    EXPECT_NEAR(door.currentRotation, 5, 0.1f);
    // The check above shows 5 degrees per second, so 90 degrees need 18 s; 1 + 17.5 = 18.5 s
    // leaves some margin. The way back to 45 needs 9 s of the 9.5 given below.
    run_for(17.5);
    EXPECT_EQ(door.currentRotation, 90);
    EXPECT_FALSE(door.isRotating);
    // A yaw of 90 turns forward from +Z to +X. Had the swing set the local rotation, the parent's
    // 20 degree tilt would show here.
    EXPECT_NEAR(glm::distance(o.transform().forward(), vec3(1, 0, 0)), 0, 1e-4f);

    door.OpenDoor();
    EXPECT_EQ(door.targetRotation, 45);
    run_for(9.5);
    EXPECT_EQ(door.currentRotation, 45);
    door.OpenDoor();
    EXPECT_EQ(door.targetRotation, 90);

    // Any other target: nothing starts.
    door.isRotating = false;
    door.targetRotation = 60;
    door.OpenDoor();
    EXPECT_EQ(door.targetRotation, 60);
    EXPECT_FALSE(door.isRotating);
}

TEST_F(SmallMoversTest, RoadForwardDriftsAlongTheWorldXAxis) {
    GameObject& parent = object("Turned");
    parent.transform().set_euler_angles({0, 90, 0});
    GameObject& o = object("DriftingThing", &parent, {0, 2, 0});
    // Parent and object are both turned, so a drift along either one's own axes would not give the
    // pure +X movement checked below: 1.5 per second for 2 s is 3.
    o.transform().set_local_euler_angles({30, 45, 0});
    auto& mover = o.add_component<RoadForward>();
    mover.MoveSpeed = 1.5f;
    wake();
    const vec3 start = o.transform().position();
    run_for(2.0);
    EXPECT_EQ(o.transform().position(), start) << "CanMove is off";
    mover.CanMove = true;
    run_for(2.0);
    const vec3 moved = o.transform().position() - start;
    EXPECT_NEAR(moved.x, 3.0f, 0.03f);
    EXPECT_NEAR(moved.y, 0, 1e-4f);
    EXPECT_NEAR(moved.z, 0, 1e-4f);
}

TEST_F(SmallMoversTest, CollisionTestTurnsOnlyTowardATargetAtZero) {
    struct Case {
        float start_yaw;
        float angle;
        // After a knock to 40 degrees.
        float end_yaw;
    };
    // A first target at exactly 0 (no turn configured): knocked to 40 degrees
    // it turns back and settles there. A first target at 100 never equals
    // the forced angle 0, so that one never moves.
    const Case cases[] = {{0, 0, 0}, {10, 90, 40}};
    for (const Case& c : cases) {
        GameObject& o = object("Turner");
        o.transform().set_euler_angles({0, c.start_yaw, 0});
        auto& turner = o.add_component<CollisionTest>();
        turner.angle = c.angle;
        scene->wake();
        LogCapture log;
        frames(2);
        o.transform().set_euler_angles({0, 40, 0});
        run_for(1.5);
        const float yaw = o.transform().euler_angles().y;
        // The yaw can come back as 359.9 where -0.1 is meant; taking off 360 lets it compare with
        // an expected 0.
        EXPECT_NEAR(yaw > 180 ? yaw - 360 : yaw, c.end_yaw, 0.2f) << c.start_yaw;
        EXPECT_EQ(turner.angle, 0);
        EXPECT_TRUE(log.contains("New angle: 0"));
        // Switched off so that this turner cannot log into the next case's capture.
        o.set_active(false);
    }
    LogCapture log;
    scene->find("Turner")->get_component<CollisionTest>()->UpdateAngle(45.5f);
    EXPECT_TRUE(log.contains("New angle: 45.5"));
}

}  // namespace
