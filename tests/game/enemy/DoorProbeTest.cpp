/*
 * Checks what a creature's forward probe does with the thing ahead of it: a locked door, a closed
 * door or some other tagged object. The fixture holds the creature still on the CreatureWorld
 * floor, gives it more waypoints and hangs the probe on it as a child. A locked door shows in the
 * probe's flag and the creature's waypoint index, an opened one in the door's rotation and sound,
 * so the tests step frames and read those.
 */
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/enemy/AIraycast.h"
#include "game/mechanisms/DoorManager.h"
#include "tests/game/SoundProbe.h"
#include "tests/game/enemy/CreatureWorld.h"

namespace {

// The creature stands still facing a door 3 m ahead; its probe looks 4 m.
class DoorProbeTest : public CreatureWorld {
protected:
    DoorProbeTest() {
        // With no speed and no turning, a newly chosen waypoint cannot carry the creature or its
        // probe away from the door.
        agent_->speed = 0;
        agent_->angular_speed = 0;
        for (int i = 0; i < 6; ++i) {
            // The points run from x = -15 to x = 15 and join the one CreatureWorld already added,
            // which makes seven indices to choose from.
            GameObject& w = object("Waypoint" + std::to_string(i), nullptr, {-15.0f + 6 * float(i), 0, -10});
            ai_->waypoints.emplace_back(&w.transform());
        }
        door_object_ = &object("Door", nullptr, {-1, 0, 3});
        door_object_->set_tag("Door");
        auto& collider = door_object_->add_component<BoxCollider>();
        // The object's origin is the door's edge at x = -1, so the centre is shifted by 1 and the
        // panel spans x = -1 to 1, across the probe's line at height 1.
        collider.center = vec3(1, 1.05f, 0);
        collider.size = vec3(2, 2.1f, 0.08f);
        door_ = &door_object_->add_component<DoorManager>();
        door_->rotationSpeed = 90;
        door_->OpenRotation = 90;
        door_->OpenSound.reset(&sounds_.source(*door_object_, "OpenSound"));
        GameObject& probe = object("DoorProbe", creature_, {0, 1, 0.5f});
        probe_ = &probe.add_component<AIraycast>();
        probe_->Distance = 4;
        probe_->aicontroll.reset(ai_);
    }

    GameObject* door_object_ = nullptr;
    DoorManager* door_ = nullptr;
    AIraycast* probe_ = nullptr;
    SoundProbe sounds_;
};

TEST_F(DoorProbeTest, ALockedDoorTurnsTheCreatureToAnotherWaypointEveryFrame) {
    door_->IsLocked = true;
    wake();
    LogCapture log;
    std::set<int> chosen;
    for (int i = 0; i < 20; ++i) {
        frame();
        chosen.insert(ai_->currentWaypointIndex);
    }
    EXPECT_TRUE(probe_->DoorIslocked);
    EXPECT_EQ(log.count("AI: Door is locked"), 20u);
    EXPECT_GT(chosen.size(), 2u);
    // Locked, it stays shut and silent.
    EXPECT_EQ(door_->currentRotation, 0);
    EXPECT_FALSE(sounds_.took("OpenSound"));

    // Facing away, the probe forgets the door and the choosing stops.
    creature_->transform().set_rotation(math::from_euler({0, 180, 0}));
    // The probe is a child and has turned with the creature; it needs this frame to look again
    // before the index is read.
    frame();
    EXPECT_FALSE(probe_->DoorIslocked);
    const int index = ai_->currentWaypointIndex;
    frames(10);
    EXPECT_EQ(ai_->currentWaypointIndex, index);
}

TEST_F(DoorProbeTest, AClosedDoorIsOpenedOncePerClosing) {
    wake();
    EXPECT_TRUE(sounds_.took("OpenSound"));
    EXPECT_FALSE(probe_->DoorIslocked);
    // Swinging open and standing open: no further call would turn it back.
    run_for(1.5);
    // 90 degrees at 90 per second take 1 s, so the door has stood open for about half a second
    // here.
    EXPECT_EQ(door_->currentRotation, 90);
    EXPECT_EQ(door_->targetRotation, 90);
    EXPECT_FALSE(sounds_.took("OpenSound"));

    // Shut again by someone else: once it rests closed the creature opens it again.
    door_->OpenDoor();
    // Closing takes 1 s; the remaining 0.1 s is enough for the probe to find the door at rest and
    // send it back to 90.
    run_for(1.1);
    EXPECT_EQ(door_->targetRotation, 90);
    EXPECT_TRUE(sounds_.took("OpenSound"));
}

TEST_F(DoorProbeTest, OtherTargetsKeepOrClearTheLockedFlag) {
    wake();
    door_object_->set_active(false);
    struct Case {
        const char* tag;
        bool kept;
    };
    const Case cases[] = {{"MoveDoor", true}, {"Employee", true},  {"PickupAble", true},
                          {"WC", true},       {"Untagged", false}, {"StaticItem", false}};
    GameObject& thing = box("Thing", {0, 1, 2}, {2, 2, 0.2f});
    for (const Case& c : cases) {
        thing.set_tag(c.tag);
        // Set again for each tag, so a true afterwards means the probe left it alone and a false
        // means the probe cleared it.
        probe_->DoorIslocked = true;
        frame();
        EXPECT_EQ(probe_->DoorIslocked, c.kept) << c.tag;
    }
    thing.set_active(false);
    probe_->DoorIslocked = true;
    frame();
    EXPECT_FALSE(probe_->DoorIslocked) << "nothing in the way";
}

}  // namespace
