#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/basement/CellDoorBreak.h"
#include "game/basement/ElevatorDoor.h"
#include "game/basement/RaycastBasementIntro.h"
#include "tests/game/GameFixture.h"

namespace {

// The basement intro as the game ships it, headless at each case's frame time,
// from the moment the wake-up hands over to the player. The player acts
// through script lines, as at the keyboard: aim, keys, the joystick.
class IntroPlay : public GameFixture, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        dt = GetParam();
        world.random().seed(1);
        ASSERT_TRUE(world.system<SceneManager>()->load("Basement"));
        for (int i = 0; i < 2000 && !find("PlayerRig/Player").active_self(); ++i) {
            frame();
        }
        ASSERT_TRUE(find("PlayerRig/Player").active_self());
        hub = world.find_component<RaycastBasementIntro>();
        ASSERT_NE(hub, nullptr);
    }

    GameObject& find(const std::string& path) {
        GameObject* o = world.find_path(path);
        if (!o) {
            ADD_FAILURE() << "no object " << path;
            throw std::runtime_error("missing " + path);
        }
        return *o;
    }

    void play(const std::string& lines) {
        ScriptDriver driver;
        add_input_commands(driver);
        std::vector<std::string> errors;
        ASSERT_TRUE(driver.parse(lines, "intro-test.script", errors)) << (errors.empty() ? "" : errors[0]);
        driver.attach(world);
        for (int i = 0; i < 5000 && driver.before_frame(dt); ++i) {
            world.step(dt);
        }
        EXPECT_EQ(driver.exit_status(), 0) << lines;
    }

    void stand(vec3 at) {
        find("PlayerRig/Player").transform().set_position(at);
        frames(2);
    }
    vec3 player_at() { return find("PlayerRig/Player").transform().position(); }

    RaycastBasementIntro* hub = nullptr;
};

// A throw goes where the player looks, fast enough to reach the cell door from
// the spot in front of it and from the far end of the cell (3.7 m); every hit
// rings, bends the grate and says how many are left.
TEST_P(IntroPlay, ThrowsReachTheCellDoorFromAnywhereInTheCellAndEachHitShows) {
    auto* door = find("CellDoor").get_component<CellDoorBreak>();
    ASSERT_NE(door, nullptr);
    auto* clang = find("CellDoor/Clang").get_component<AudioSource>();
    auto* objective = find("PlayerRig/PlayerUI/GeneralUI/ObjectiveText").get_component<Text>();
    struct Throw {
        const char* item;
        vec3 stand;
    };
    const Throw throws[] = {
        {"Brick", {0.2f, 0, -1.5f}},      // about 1.5 m before the door
        {"Bottle", {1.1f, 0, -3.6f}},     // the back wall, beside the bucket
        {"Tin Can", {-0.75f, 0, -3.6f}},  // the back wall, at the cot's foot
    };
    float bend = 0;
    for (int i = 0; i < 3; ++i) {
        const Throw& t = throws[i];
        stand(t.stand);
        // The item lies at the player's feet, a little ahead.
        find(t.item).transform().set_position(t.stand + vec3(0, 0.1f, 0.6f));
        play(std::string("aim \"") + t.item + "\"\nframes 2\npress E\nframes 3\n");
        ASSERT_TRUE(hub->CurrentlyHoldingItem) << t.item;
        play("aim CellDoor/CrossBar\nframes 1\npress Q\nwaituntil CellDoor#CellDoorBreak.CellDoorHealth == " +
             std::to_string(2 - i) + " 1.5\nframes 1\n");
        ASSERT_EQ(door->CellDoorHealth, float(2 - i)) << "throw " << i << " from " << t.stand.x << "," << t.stand.z;
        if (i < 2) {
            EXPECT_TRUE(clang->is_playing()) << "throw " << i;
            EXPECT_LT(door->currentRotation, bend) << "throw " << i;
            bend = door->currentRotation;
            const int left = 2 - i;
            EXPECT_EQ(objective->text, "The cell door is giving way: " + std::to_string(left) +
                                           (left == 1 ? " more hit." : " more hits."));
        }
        // The window of this throw ends before the next one is thrown.
        run_for(1.6);
    }
    EXPECT_LT(door->currentRotation, -40.0f) << "the broken door swings open";
}

// The ride starts once the player is in the cabin, however they came to stand
// there: walked in forwards or backwards and stopped against the back wall,
// or set down inside at rest. Each ride runs in a scene of its own.
class CabinEntry : public IntroPlay {
protected:
    // Calls the elevator from its button and waits for the leaves to open
    // (a fixed step a frame: 45 frames), then plays the way in.
    void ride_in(const std::string& lines) {
        elevator = find("Elevator").get_component<ElevatorDoor>();
        ASSERT_NE(elevator, nullptr);
        stand(find("Spots/ElevatorButtonStand").transform().position());
        play("aim ElevatorButton\nframes 2\npress E\nframes 2\n");
        ASSERT_TRUE(elevator->IsOpen);
        frames(60);
        EXPECT_FALSE(elevator->EnteredElevator);
        stand(find("Spots/FrontOfElevator").transform().position());
        play(lines);
        EXPECT_GT(player_at().z, 10.5f) << "the player stands at the back of the cabin";
        EXPECT_TRUE(elevator->EnteredElevator);
        EXPECT_FALSE(elevator->IsOpen);
    }
    ElevatorDoor* elevator = nullptr;
};

TEST_P(CabinEntry, WalkedInForwardsAndStoppedAtTheBackWall) {
    ride_in("aim -4,1.5,11.25\njoystick 0 1\nwait 2\njoystick 0 0\nwait 1\n");
}

TEST_P(CabinEntry, WalkedInBackwardsAndStoppedAtTheBackWall) {
    ride_in("aim -4,1.5,5\njoystick 0 -1\nwait 2\njoystick 0 0\nwait 1\n");
}

TEST_P(CabinEntry, SetDownInsideAtRest) {
    ride_in("set PlayerRig/Player#Object.position -4,0,10.8\nwait 1\n");
}

std::string fps_name(const ::testing::TestParamInfo<float>& info) {
    return std::to_string(int(std::lround(1 / info.param))) + "fps";
}
INSTANTIATE_TEST_SUITE_P(FrameTimes, IntroPlay, ::testing::Values(1 / 60.0f, 1 / 30.0f, 1 / 10.0f), fps_name);
INSTANTIATE_TEST_SUITE_P(FrameTimes, CabinEntry, ::testing::Values(1 / 60.0f, 1 / 30.0f, 1 / 10.0f), fps_name);

}  // namespace
