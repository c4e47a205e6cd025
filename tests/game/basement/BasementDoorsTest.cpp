/*
 * Opens two kinds of hinged door through their shared HingedPart fields and checks where they
 * stop. Each case builds a door, wakes it, confirms it stays shut until OpenDoor, then runs past
 * the nominal opening time and compares the angle and the object's rotation.
 */
#include <cmath>

#include "game/basement/CellDoorBreak.h"
#include "game/basement/DoorFall.h"
#include "tests/game/GameFixture.h"

namespace {

class BasementDoorsTest : public GameFixture {};

// Heavy doors stop within one step of the open angle and stay "rotating",
// about their own axis, whatever their rotation was before.
TEST_F(BasementDoorsTest, CellAndMetalDoorsComeToRestWithinOneStepOfOpen) {
    // The axis indexes the Euler vector, 1 for y and 2 for z, and the sign of the open angle gives
    // the swing direction.
    struct Case {
        const char* name;
        int axis;
        float speed;
        float open;
    };
    for (const Case& c : {Case{"cell", 1, 90, -100}, Case{"metal", 2, 150, 90}}) {
        SCOPED_TRACE(c.name);
        GameObject& o = object(c.name);
        o.transform().set_euler_angles({0, 30, 0});
        HingedPart* part = nullptr;
        if (c.axis == 1) {
            part = &o.add_component<CellDoorBreak>();
        } else {
            part = &o.add_component<DoorFall>();
        }
        part->rotationSpeed = c.speed;
        part->OpenRotation = c.open;
        part->currentRotation = 0;
        wake();
        EXPECT_EQ(part->targetRotation, 0);
        frames(10);
        EXPECT_FALSE(part->isRotating);

        if (auto* cell = dynamic_cast<CellDoorBreak*>(part)) {
            cell->OpenDoor();
        } else {
            static_cast<DoorFall*>(part)->OpenDoor();
            EXPECT_EQ(o.tag(), "Concrete");
        }
        // Travel time plus half a second: 100 / 90 + 0.5 is about 1.61 s for the cell door, 90 /
        // 150 + 0.5 is 1.1 s for the metal one.
        run_for(std::abs(c.open) / c.speed + 0.5);
        // At 60 frames a second this is 1.5 degrees for the cell door and 2.5 for the metal one.
        const float step = c.speed * dt;
        EXPECT_TRUE(part->isRotating);
        EXPECT_NE(part->currentRotation, c.open);
        EXPECT_LE(std::abs(c.open - part->currentRotation), step + 1e-3f);
        // The other two axes are expected at zero, so the 30 degree yaw set before waking must be
        // gone.
        vec3 expected(0.0f);
        expected[c.axis] = part->currentRotation;
        const vec3 euler = o.transform().euler_angles();
        for (int k = 0; k < 3; ++k) {
            // Compares modulo a full turn: 260 read back for -100 gives 260 + 100 + 720 = 1080,
            // remainder 0.
            EXPECT_NEAR(std::fmod(euler[k] - expected[k] + 720.0f, 360.0f), 0, 1e-2f) << "axis " << k;
        }
        o.destroy();
        frame();
    }
}

}  // namespace
