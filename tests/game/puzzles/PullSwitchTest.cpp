/*
 * Checks that a pulled lever turns at its set speed to the open angle and that a second pull does
 * not send it back.
 */
#include "game/puzzles/PullSwitch.h"
#include "tests/game/GameFixture.h"

namespace {

class PullSwitchTest : public GameFixture {
protected:
    // 1/64 s frames, as the figures below were read at.
    PullSwitchTest() { dt = 1.0f / 64.0f; }
};

TEST_F(PullSwitchTest, PullSwitchSwingsOpenAboutXAndStaysOpenWhenPulledAgain) {
    auto& lever = object("Lever").add_component<PullSwitch>();
    lever.rotationSpeed = 60;
    lever.OpenRotation = 40;
    lever.CloseRotation = 0;
    wake();
    lever.PullLever();
    // 40 degrees at 60 degrees per second take about 0.67 s, so the lever has landed within the
    // second.
    run_for(1.0);
    EXPECT_EQ(lever.currentRotation, 40);
    EXPECT_FALSE(lever.isRotating);
    EXPECT_NEAR(lever.transform().euler_angles().x, 40, 1e-3);

    lever.PullLever();
    frames(3);
    EXPECT_EQ(lever.currentRotation, 40);
    EXPECT_EQ(lever.targetRotation, 40);
}

}  // namespace
