/*
 * Builds a small elevator scene by hand and checks the door's calls, its trigger and the timed
 * ride that ends in another scene. A test wakes the world, then either calls the elevator or
 * slides its trigger over the player, and reads the outcome from the door's flags, the lamp
 * objects, the camera shake and the sound probe. The probe is shared state: a sound it has
 * reported once is not reported again until it plays anew, so the order of the questions matters.
 */
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "game/basement/ElevatorDoor.h"
#include "game/player/CameraShake.h"
#include "tests/game/GameFixture.h"
#include "tests/game/SoundProbe.h"

namespace {

// The elevator with its cabin trigger away from the player; cabin() moves the
// trigger over the player (an entry) or away again (an exit).
class ElevatorDoorTest : public GameFixture {
protected:
    ElevatorDoorTest() {
        GameObject& player = object("Player");
        player.set_tag("Player");
        auto& capsule = player.add_component<CharacterController>();
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        GameObject& camera = object("Camera", &player, {0, 1.6f, 0});
        shake = &object("Shake").add_component<CameraShake>();
        shake->cameraTransform = &camera.transform();

        elevator = &object("Elevator", nullptr, kAway);
        auto& trigger = elevator->add_component<BoxCollider>();
        trigger.size = {2, 2.4f, 2};
        // Half the height of 2.4, so the box stands on the floor. At kAway it spans x 9 to 11,
        // clear of the player at the origin.
        trigger.center = {0, 1.2f, 0};
        trigger.is_trigger = true;
        door = &elevator->add_component<ElevatorDoor>();
        door->LeftDoor = &object("Left", elevator);
        door->RightDoor = &object("Right", elevator);
        door->MoveSpeed = 0.05f;
        door->OpenPosLeft = {-1, 0, 0};
        door->OpenPosRight = {1, 0, 0};
        door->DoorSFX = &sounds.source(*elevator, "Door");
        door->camerashake = shake;
        door->ElevatorLight = &object("Light", elevator);
        door->ElevatorLightDummyOn = &object("LampOn", elevator);
        door->ElevatorLightDummyOff = &object("LampOff", elevator);
        // The lamp pair starts as lit, and the black screen below starts hidden, so that the
        // flicker and the crash show up as changes.
        door->ElevatorLightDummyOff->set_active(false);
        door->BlackScreen = &object("Black");
        door->BlackScreen->set_active(false);
        door->UI = &object("Controls");
        door->ElevatorAscendSFX = &sounds.source(*elevator, "Ascend", 20);
        door->ElevatorScreech1SFXFast = &sounds.source(*elevator, "Screech", 20);
        door->ElevatorCrash1SFX = &sounds.source(*elevator, "Crash", 5);
    }
    // The elevator moves and the player stays put; the frames give the trigger time to notice the
    // overlap before a test looks.
    void cabin(bool over_player) {
        elevator->transform().set_position(over_player ? vec3(0.0f) : kAway);
        frames(3);
    }
    bool lit() const { return door->ElevatorLight->active_self(); }

    static constexpr vec3 kAway{10, 0, 0};
    SoundProbe sounds;
    GameObject* elevator = nullptr;
    ElevatorDoor* door = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(ElevatorDoorTest, CallOpensOnEveryPressAndSoundsOnlyTheFirst) {
    wake();
    door->CallElevator();
    EXPECT_TRUE(sounds.took("Door"));
    EXPECT_TRUE(door->PressedElevatorButton);
    run_for(1);
    EXPECT_EQ(door->LeftDoor->transform().local_position(), door->OpenPosLeft);
    // Clearing the flag by hand stands in for closed doors, while PressedElevatorButton stays set,
    // so the next call is a repeated press.
    door->IsOpen = false;
    door->CallElevator();
    EXPECT_TRUE(door->IsOpen);
    EXPECT_FALSE(sounds.took("Door"));
}

TEST_F(ElevatorDoorTest, OnlyThePlayersFirstEntryStartsTheRideAndEveryEntryClosesTheDoors) {
    // A thrown item in the cabin does nothing.
    GameObject& can = object("Tin Can", nullptr, kAway + vec3(0, 1, 0));
    can.set_tag("PickupAble");
    can.add_component<BoxCollider>().size = vec3(0.2f);
    // Without gravity the can stays at height 1, inside the trigger's 0 to 2.4.
    can.add_component<Rigidbody>().use_gravity = false;
    wake();
    door->CallElevator();
    // Uses up the sound of the call, so that the next "Door" heard must come from the entry.
    sounds.took("Door");
    frames(3);
    EXPECT_TRUE(door->IsOpen);
    EXPECT_FALSE(door->EnteredElevator);

    cabin(true);
    EXPECT_FALSE(door->IsOpen);
    EXPECT_TRUE(door->EnteredElevator);
    EXPECT_TRUE(sounds.took("Door"));
    EXPECT_TRUE(sounds.took("Ascend"));
    EXPECT_EQ(shake->shakeDuration, 10);
    EXPECT_EQ(shake->shakeMagnitude, 0.1f);

    cabin(false);
    // Opens the doors again; otherwise IsOpen would still be false from the first entry and the
    // check below would prove nothing.
    door->CallElevator();
    cabin(true);
    EXPECT_FALSE(door->IsOpen);
    EXPECT_FALSE(sounds.took("Door"));
    EXPECT_FALSE(sounds.took("Ascend"));
}

TEST_F(ElevatorDoorTest, RideFollowsItsTimelineAndLoadsTheMainBasementAt17Point1s) {
    wake();
    cabin(true);
    // cabin() ran three frames and the entry counts from the first, hence two frames back.
    const double start = world.time().time - 2 * dt;
    // Runs only what is left until t seconds after the entry, so rounding does not pile up over
    // the samples. Times must not go backwards.
    auto at = [&](double t) { run_for(start + t - world.time().time); };

    // Lights over the flicker: (seconds after the entry, lit).
    const std::pair<double, bool> lights[] = {
        {3.15, true},  {3.25, false},  {4.25, true},   {5.75, false}, {6.35, true},   {6.95, false},
        {7.25, true},  {8.05, false},  {8.85, false},  {8.95, true},  {9.75, false},  {10.55, false},
        {10.65, true}, {11.45, false}, {12.25, false}, {12.35, true}, {13.15, false},
    };
    // Neighbouring samples bracket a switch: lit at 3.15 and dark at 3.25 puts it between the two.
    for (auto [t, on] : lights) {
        at(t);
        EXPECT_EQ(lit(), on) << "at " << t;
        EXPECT_EQ(door->ElevatorLightDummyOn->active_self(), on) << "at " << t;
        EXPECT_EQ(door->ElevatorLightDummyOff->active_self(), !on) << "at " << t;
        if (t == 3.15) {
            EXPECT_FALSE(shake->shaking());
        }
        if (t == 3.25) {
            EXPECT_TRUE(shake->shaking());
            EXPECT_TRUE(sounds.took("Screech"));
        }
        if (t == 12.35) {
            EXPECT_FALSE(door->BlackScreen->active_self());
            EXPECT_TRUE(door->UI->active_self());
        }
    }
    // The crash: black screen, no controls, its own sound on and the ride's long ones off.
    EXPECT_TRUE(door->BlackScreen->active_self());
    EXPECT_FALSE(door->UI->active_self());
    EXPECT_TRUE(sounds.took("Crash"));
    // Both sources were made with a length of 20 and started at the entry or about 3.2 s later, so
    // neither could have run out by now; silence means they were stopped.
    EXPECT_FALSE(door->ElevatorScreech1SFXFast->is_playing());
    EXPECT_FALSE(door->ElevatorAscendSFX->is_playing());
    at(13.15);
    EXPECT_TRUE(shake->shaking());
    // The shake began between 3.15 and 3.25, and with its duration of 10 it ends between 13.15 and
    // 13.25.
    at(13.25);
    EXPECT_FALSE(shake->shaking());

    at(17.05);
    EXPECT_EQ(world.active_scene()->name(), "Fixture");
    at(17.15);
    EXPECT_EQ(world.active_scene()->name(), "BASETEST");
}

}  // namespace
