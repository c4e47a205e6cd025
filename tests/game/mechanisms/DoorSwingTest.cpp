/*
 * Turns doors frame by frame and checks that they land on their target, reverse in mid-swing, and
 * ignore a request while locked or when standing at neither of their two angles. The fixture
 * builds a door with its own pair of sounds, and the probe tells by name which ones were played.
 * The order is fixed: build the door, wake the scene, call OpenDoor, then step frames.
 */
#include "game/mechanisms/DoorManager.h"
#include "tests/game/GameFixture.h"
#include "tests/game/SoundProbe.h"

namespace {

class DoorSwingTest : public GameFixture {
protected:
    // A frame time and speed that make a step of exactly 1.5 degrees, so that
    // "exactly one step away" really is.
    DoorSwingTest() { dt = 1.0f / 64.0f; }

    // A door turning 1.5 degrees a frame.
    DoorManager& door(float current, float open, const std::string& name = "") {
        GameObject& o = object("Door" + name);
        auto& d = o.add_component<DoorManager>();
        // 96 degrees a second times 1/64 second is 1.5 degrees. Both factors are exact in binary,
        // so 60 steps add up to 90 without rounding error.
        d.rotationSpeed = 96;
        d.currentRotation = current;
        d.OpenRotation = open;
        d.CloseRotation = 0;
        d.OpenSound = &sounds.source(o, "Open" + name);
        d.CloseSound = &sounds.source(o, "Close" + name);
        return d;
    }
    SoundProbe sounds;
};

TEST_F(DoorSwingTest, DoorLandsExactlyOnItsTargetAndStops) {
    struct Case {
        float open;
        int frames;
    };
    // One step away (or less) lands in that frame; a whole number of steps
    // lands on the last one.
    for (Case c : {Case{1.5f, 1}, Case{1.0f, 1}, Case{90.0f, 60}, Case{-45.0f, 30}}) {
        DoorManager& d = door(0, c.open);
        wake();
        d.OpenDoor();
        // One frame short of the end the door must still be turning: for 90 degrees, 59 frames
        // reach 88.5. The one-step cases run no frame here.
        frames(c.frames - 1);
        EXPECT_TRUE(d.isRotating) << c.open;
        frame();
        EXPECT_EQ(d.currentRotation, c.open) << c.open;
        EXPECT_FALSE(d.isRotating) << c.open;
        // The angle is wrapped and compared with a tolerance, because a transform can report -45
        // degrees as an equal angle one full turn away.
        EXPECT_NEAR(d.transform().euler_angles().y, math::wrap_degrees(c.open), 1e-3) << c.open;
        // The next pass builds a door of the same name, so the old one is destroyed and a frame is
        // stepped first.
        d.game_object().destroy();
        frame();
    }
}

TEST_F(DoorSwingTest, SecondOpenDoorDuringASwingSendsItBackWithTheMatchingSound) {
    DoorManager& d = door(0, 90);
    wake();
    d.OpenDoor();
    EXPECT_TRUE(sounds.took("Open"));
    EXPECT_EQ(d.targetRotation, 90);
    frames(10);
    EXPECT_FLOAT_EQ(d.currentRotation, 15);

    d.OpenDoor();
    EXPECT_TRUE(sounds.took("Close"));
    // The earlier check used up the first "Open" sound, so false here means that turning back did
    // not play it again.
    EXPECT_FALSE(sounds.took("Open"));
    EXPECT_EQ(d.targetRotation, 0);
    frames(9);
    EXPECT_TRUE(d.isRotating);
    frame();
    EXPECT_EQ(d.currentRotation, 0);
    EXPECT_FALSE(d.isRotating);
    EXPECT_FALSE(sounds.took("Close"));
}

TEST_F(DoorSwingTest, LockedDoorAndDoorOffBothAnglesIgnoreOpenDoor) {
    DoorManager& locked = door(0, 90);
    locked.IsLocked = true;
    // 30 degrees is neither the closed angle 0 nor the open angle 90, so OpenDoor has no opposite
    // end to choose and the target stays at 30.
    DoorManager& stray = door(30, 90, "Stray");
    wake();
    locked.OpenDoor();
    stray.OpenDoor();
    frames(5);
    EXPECT_EQ(locked.targetRotation, 0);
    EXPECT_FALSE(locked.isRotating);
    EXPECT_EQ(stray.targetRotation, 30);
    EXPECT_FALSE(stray.isRotating);
    for (const char* name : {"Open", "Close", "OpenStray", "CloseStray"}) {
        EXPECT_FALSE(sounds.took(name));
    }
}

}  // namespace
