/*
 * Places sliding leaves and a few other moving props from code and checks where they stand after a
 * known number of frames. Each test builds its objects, sets their fields, calls wake(), and then
 * changes a flag, calls a method or moves the player before stepping on. Positions are compared in
 * the parent's local space, and the speeds of the leaves and the panel are distances per frame, so
 * the expected values come from counting frames.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "game/puzzles/CloseDoorElec.h"
#include "game/puzzles/PositionItem.h"
#include "game/puzzles/RotateLight.h"
#include "game/store/DoorMove.h"
#include "game/store/DoorSensor.h"
#include "tests/game/GameFixture.h"
#include "tests/game/SoundProbe.h"

namespace {

class SlidingDoorTest : public GameFixture {
protected:
    // Both leaves start at the local origin, the shut position in these tests, and open one unit
    // to either side. At 0.01 a frame that takes 100 frames, which leaves room to catch them
    // mid-slide. wake() is left to the caller so that a test can still change fields first.
    DoorSensor& front_door() {
        GameObject& o = object("FrontDoor");
        auto& sensor = o.add_component<DoorSensor>();
        sensor.LeftDoor = &object("Left", &o);
        sensor.RightDoor = &object("Right", &o);
        sensor.MoveSpeed = 0.01f;
        sensor.OpenPosLeft = {-1, 0, 0};
        sensor.OpenPosRight = {1, 0, 0};
        return sensor;
    }
    static float left_x(const DoorSensor& s) { return s.LeftDoor->transform().local_position().x; }
};

TEST_F(SlidingDoorTest, LeavesMoveAFixedDistancePerFrameWhateverTheFrameRate) {
    for (float rate : {60.0f, 30.0f}) {
        // The same half second gives different travel because MoveSpeed is not scaled by dt: 0.3
        // at 60 frames per second, 0.15 at 30.
        dt = 1.0f / rate;
        DoorSensor& sensor = front_door();
        wake();
        sensor.IsOpen = true;
        run_for(0.5);
        // Half a second is 30 frames at 60 per second and 15 at 30.
        EXPECT_NEAR(left_x(sensor), -0.01f * rate * 0.5f, 1e-4) << rate;
        EXPECT_NEAR(sensor.RightDoor->transform().local_position().x, 0.01f * rate * 0.5f, 1e-4) << rate;
        sensor.game_object().destroy();
        frame();
    }
}

TEST_F(SlidingDoorTest, LeavesLandOnTheirGoalAndTurnBackMidSlide) {
    DoorSensor& sensor = front_door();
    // A step of 0.3 does not divide the one unit of travel, so the last step has to be cut short
    // to land on the goal.
    sensor.MoveSpeed = 0.3f;
    wake();
    sensor.IsOpen = true;
    frames(2);
    EXPECT_FLOAT_EQ(left_x(sensor), -0.6f);
    sensor.IsOpen = false;
    frame();
    EXPECT_FLOAT_EQ(left_x(sensor), -0.3f);
    sensor.IsOpen = true;
    // From -0.3 the leaf goes to -0.6, -0.9, then -1, and the fourth frame shows that it stays
    // there.
    frames(4);
    EXPECT_EQ(sensor.LeftDoor->transform().local_position(), vec3(-1, 0, 0));
    EXPECT_EQ(sensor.RightDoor->transform().local_position(), vec3(1, 0, 0));
}

TEST_F(SlidingDoorTest, PlayerInTheVolumeOpensTheDoorAndLeavingClosesItFromWhereItIs) {
    DoorSensor& sensor = front_door();
    GameObject& volume = sensor.game_object();
    // The volume reaches 1.5 from the centre in x and z, so the player at z -6 and the trolley at
    // x 4 both start outside it.
    volume.transform().set_position({0, 1, 0});
    auto& box = volume.add_component<BoxCollider>();
    box.size = {3, 2, 3};
    box.is_trigger = true;
    SoundProbe sounds;
    sensor.DoorSFX = &sounds.source(volume, "Sensor");
    GameObject& player = object("Player", nullptr, {0, 1, -6});
    player.set_tag("Player");
    player.add_component<CharacterController>();
    GameObject& trolley = object("Trolley", nullptr, {4, 1, 0});
    trolley.add_component<BoxCollider>().size = vec3(0.5f);
    wake();

    // Something that is not the player changes nothing.
    trolley.transform().set_position({0, 1, 0});
    frames(3);
    EXPECT_FALSE(sensor.IsOpen);
    EXPECT_FALSE(sounds.took("Sensor"));

    player.transform().set_position({0, 1, 0});
    frames(3);
    EXPECT_TRUE(sensor.IsOpen);
    EXPECT_TRUE(sounds.took("Sensor"));
    frames(10);
    // At most 13 frames have moved the leaf, about 0.13 of its one unit, so it is still opening
    // when the player leaves.
    const float opened = left_x(sensor);
    EXPECT_LT(opened, -0.05f);
    EXPECT_GT(opened, -1.0f);

    // Out again while still opening: the sound plays, and the leaves turn back.
    player.transform().set_position({0, 1, -6});
    frames(3);
    EXPECT_FALSE(sensor.IsOpen);
    EXPECT_TRUE(sounds.took("Sensor"));
    // Three more frames of opening would add the full 0.03, so the leaf must have stopped opening
    // within them.
    EXPECT_GT(left_x(sensor), opened - 0.03f);
    run_for(2.0);
    EXPECT_EQ(sensor.LeftDoor->transform().local_position(), vec3(0.0f));
}

TEST_F(SlidingDoorTest, PanelTogglesAndSlidesPerFrame) {
    GameObject& o = object("Panel");
    auto& panel = o.add_component<DoorMove>();
    panel.MoveSpeed = 0.25f;
    panel.MoveToPosition = {0, 0, 1};
    wake();
    panel.MoveDoor();
    EXPECT_TRUE(panel.IsMoving);
    // IsMoving tells which end the panel heads for, not whether it is in motion: it is false below
    // while the panel still slides back.
    frames(2);
    EXPECT_FLOAT_EQ(o.transform().local_position().z, 0.5f);
    panel.MoveDoor();
    EXPECT_FALSE(panel.IsMoving);
    frames(3);
    EXPECT_EQ(o.transform().local_position(), vec3(0.0f));
}

TEST_F(SlidingDoorTest, PowerCutSnapsBothLeavesShutAtOnce) {
    GameObject& o = object("FrontDoor");
    auto& latch = o.add_component<CloseDoorElec>();
    // The shut positions differ from both the start and the origin, so only a move to the
    // configured values can pass.
    latch.LeftDoor = &object("Left", &o, {-1, 0, 0});
    latch.RightDoor = &object("Right", &o, {1, 0, 0});
    latch.OriginalPosLeft = {-0.5f, 0, 0};
    latch.OriginalPosRight = {0.5f, 0, 0};
    wake();
    frames(3);
    // Nothing on its own, per frame or at the first run.
    EXPECT_EQ(latch.LeftDoor->transform().local_position(), vec3(-1, 0, 0));
    // No frame runs between the call and the checks, so the method itself must place the leaves.
    latch.CloseDoorOnElectricityOff();
    EXPECT_EQ(latch.LeftDoor->transform().local_position(), vec3(-0.5f, 0, 0));
    EXPECT_EQ(latch.RightDoor->transform().local_position(), vec3(0.5f, 0, 0));
}

TEST_F(SlidingDoorTest, PositionItemAndRotateLight) {
    // With the parent at x 5, local and world positions differ, which shows that MoveToPosition is
    // taken as local.
    GameObject& parent = object("Shelf", nullptr, {5, 0, 0});
    GameObject& placed = object("Can", &parent, {9, 9, 9});
    placed.add_component<PositionItem>().MoveToPosition = {0, 1, 0};
    GameObject& lamp = object("Lamp");
    lamp.transform().set_local_euler_angles({30, 0, 0});
    lamp.add_component<RotateLight>().rotationSpeed = 90;
    wake();
    EXPECT_EQ(placed.transform().local_position(), vec3(0, 1, 0));
    const vec3 up = lamp.transform().up();
    run_for(1.0 - dt);
    // A quarter turn about its own (tilted) up axis, which stays where it was.
    EXPECT_NEAR(glm::length(lamp.transform().up() - up), 0, 1e-4);
    // The tilt is about x, so the lamp's own x axis is still (1, 0, 0), and a quarter turn brings
    // forward onto it.
    EXPECT_NEAR(math::angle_between(lamp.transform().forward(), math::from_euler({30, 0, 0}) * vec3(1, 0, 0)), 0, 0.05);
}

}  // namespace
