#include "engine/core/Log.h"
#include "game/mechanisms/DoorManager.h"
#include "game/puzzles/PullSwitch.h"
#include "game/puzzles/SwitchBreaker.h"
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
        frames(c.frames - 1);
        EXPECT_TRUE(d.isRotating) << c.open;
        frame();
        EXPECT_EQ(d.currentRotation, c.open) << c.open;
        EXPECT_FALSE(d.isRotating) << c.open;
        EXPECT_NEAR(d.transform().euler_angles().y, math::wrap_degrees(c.open), 1e-3) << c.open;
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

TEST_F(DoorSwingTest, PullSwitchSwingsOpenAboutXAndStaysOpenWhenPulledAgain) {
    auto& lever = object("Lever").add_component<PullSwitch>();
    lever.rotationSpeed = 60;
    lever.OpenRotation = 40;
    lever.CloseRotation = 0;
    wake();
    lever.PullLever();
    run_for(1.0);
    EXPECT_EQ(lever.currentRotation, 40);
    EXPECT_FALSE(lever.isRotating);
    EXPECT_NEAR(lever.transform().euler_angles().x, 40, 1e-3);

    lever.PullLever();
    frames(3);
    EXPECT_EQ(lever.currentRotation, 40);
    EXPECT_EQ(lever.targetRotation, 40);
}

TEST_F(DoorSwingTest, BreakerRunsItsTimelineFromThePress) {
    auto& breaker = object("Breaker").add_component<SwitchBreaker>();
    GameObject& player = object("Player");
    GameObject& cut = object("CutScene");
    cut.set_active(false);
    GameObject& ui = object("UI");
    GameObject& plate = object("ItemPlate");
    GameObject& magazine = object("Magazine");
    GameObject& outside = object("OutsideLight");
    magazine.set_active(false);
    outside.set_active(false);
    breaker.PlayerCharacter = &player;
    breaker.AnimationComponent = &cut;
    breaker.UserInterface = &ui;
    breaker.ItemPlate = &plate;
    breaker.magazineLights = &magazine;
    breaker.OutsideLight = &outside;
    breaker.Lever = &object("Lever");
    breaker.rotationSpeed = 100;
    breaker.OpenRotation = -60;
    breaker.PanelDoor = &object("Panel");
    breaker.rotationSpeedPanelDoor = 100;
    breaker.OpenRotationPanelDoor = 110;
    breaker.BasementDoor = &object("BasementDoor");
    breaker.rotationSpeedBasementDoor = 100;
    breaker.OpenRotationBasementDoor = 90;
    wake();
    LogCapture log;

    breaker.HandleSwitch();
    EXPECT_TRUE(breaker.FlippedSwitch);
    EXPECT_FALSE(player.active_self());
    EXPECT_TRUE(cut.active_self());
    EXPECT_FALSE(ui.active_self());
    Ref<GameObject> plate_ref(&plate);
    frame();
    EXPECT_FALSE(plate_ref);

    run_for(0.95);
    EXPECT_FALSE(breaker.isRotating);
    run_for(0.1);  // 1 s: the lever
    EXPECT_EQ(breaker.targetRotation, -60);
    EXPECT_TRUE(breaker.isRotating);
    EXPECT_FALSE(magazine.active_self());
    run_for(1.0);  // 2 s: the lights, and the lever has landed
    EXPECT_TRUE(magazine.active_self());
    EXPECT_TRUE(outside.active_self());
    EXPECT_EQ(breaker.currentRotation, -60);
    EXPECT_NEAR(breaker.Lever->transform().euler_angles().x, 300, 1e-3);
    EXPECT_FALSE(breaker.isRotatingPanelDoor);
    run_for(1.0);  // 3 s: the panel door
    EXPECT_EQ(breaker.targetRotationPanelDoor, 110);
    run_for(16.0);  // 19.05 s
    EXPECT_EQ(log.count("Opening door"), 0u);
    EXPECT_EQ(breaker.targetRotationBasementDoor, 0);
    run_for(0.1);  // 19.15 s: the basement door opens
    EXPECT_EQ(log.count("Opening door"), 1u);
    EXPECT_EQ(breaker.targetRotationBasementDoor, 90);
    run_for(10.0);
    EXPECT_EQ(breaker.currentRotationBasementDoor, 90);
    EXPECT_NEAR(breaker.BasementDoor->transform().euler_angles().y, 90, 1e-3);
    run_for(1.0);  // 30.15 s: and closes again
    EXPECT_EQ(log.count("Opening door"), 2u);
    EXPECT_EQ(breaker.targetRotationBasementDoor, 0);
    run_for(1.0);
    EXPECT_EQ(breaker.currentRotationBasementDoor, 0);
    // The panel door only ever opens.
    EXPECT_EQ(breaker.currentRotationPanelDoor, 110);
}

}  // namespace
