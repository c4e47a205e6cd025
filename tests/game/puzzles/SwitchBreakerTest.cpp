/*
 * Runs the breaker's whole timeline in one test, from HandleSwitch to the basement door closing
 * about half a minute later. The immediate effects are read first, then time advances in pieces
 * that stop just before or just after each step. The checks depend on the sum of the earlier runs,
 * so changing one of them shifts those that follow.
 */
#include "engine/core/Log.h"
#include "game/puzzles/SwitchBreaker.h"
#include "tests/game/GameFixture.h"

namespace {

class SwitchBreakerTest : public GameFixture {
protected:
    // 1/64 s frames, as the times below were read at.
    SwitchBreakerTest() { dt = 1.0f / 64.0f; }
};

TEST_F(SwitchBreakerTest, BreakerRunsItsTimelineFromThePress) {
    auto& breaker = object("Breaker").add_component<SwitchBreaker>();
    GameObject& player = object("Player");
    GameObject& cut = object("CutScene");
    // Starts off, as do the two lights below, so that being switched on is visible.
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
    // The reference turns empty when its object is destroyed, whereas the plain plate variable
    // must not be touched after that frame.
    Ref<GameObject> plate_ref(&plate);
    frame();
    EXPECT_FALSE(plate_ref);

    // With the frame above this is about 0.97 s, just short of the lever's step at 1 s.
    run_for(0.95);
    EXPECT_FALSE(breaker.isRotating);
    run_for(0.1);  // 1 s: the lever
    EXPECT_EQ(breaker.targetRotation, -60);
    EXPECT_TRUE(breaker.isRotating);
    EXPECT_FALSE(magazine.active_self());
    // The lever needs 60 / 100 = 0.6 s, so having started at 1 s it lands near 1.6 s, well before
    // this check.
    run_for(1.0);  // 2 s: the lights, and the lever has landed
    EXPECT_TRUE(magazine.active_self());
    EXPECT_TRUE(outside.active_self());
    EXPECT_EQ(breaker.currentRotation, -60);
    // Euler angles are read back between 0 and 360, so -60 appears as 300.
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
    // The door needs 90 / 100 = 0.9 s to open and then stands open; at about 29.15 s it has not
    // begun to close.
    run_for(10.0);
    EXPECT_EQ(breaker.currentRotationBasementDoor, 90);
    EXPECT_NEAR(breaker.BasementDoor->transform().euler_angles().y, 90, 1e-3);
    run_for(1.0);  // 30.15 s: and closes again
    // Closing logs the same text as opening, which makes two.
    EXPECT_EQ(log.count("Opening door"), 2u);
    EXPECT_EQ(breaker.targetRotationBasementDoor, 0);
    // Closing also takes 0.9 s, so one more second is enough.
    run_for(1.0);
    EXPECT_EQ(breaker.currentRotationBasementDoor, 0);
    // The panel door only ever opens.
    EXPECT_EQ(breaker.currentRotationPanelDoor, 110);
}

}  // namespace
